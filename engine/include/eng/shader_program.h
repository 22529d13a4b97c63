#pragma once
// A GL program from vertex and fragment shader text (GLSL ES 1.00). Every program has its
// attributes at fixed locations, so any program can draw the renderer's quads:
//   0 "a_position" (vec2, world units), 1 "a_color" (vec4, premultiplied), 2 "a_texCoord" (vec2).
// The renderer sets "u_projection" (mat4, world units to clip space) and "u_texture" (sampler
// unit 0) when a program declares them. A fragment shader without a precision statement gets
// "precision mediump float;".
//
// Programs compile on first use, in whatever context is current then, so they can be made
// before any context exists. Uniform values are kept here and sent when the program is next
// used. A program whose files are missing or whose text does not compile or link is broken:
// the error is logged with the file names, and quads meant for it draw with the standard
// program instead.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "eng/math.h"
#include "eng/ref.h"

namespace eng {

class ShaderProgram : public Ref {
  public:
    static constexpr unsigned kPositionLocation = 0;
    static constexpr unsigned kColorLocation = 1;
    static constexpr unsigned kTexCoordLocation = 2;

    // Files found through the search paths. A missing file logs a line and reports a
    // `missing` event {"file", "name": ""}; the program is then broken. Never null.
    static ShaderProgram* createFromFiles(std::string_view vertexFile,
                                          std::string_view fragmentFile);
    static ShaderProgram* createFromSources(std::string vertexSource, std::string fragmentSource,
                                            std::string_view label);
    // The standard textured program's text, for programs that only change the fragment stage.
    static const char* standardVertexSource();
    static const char* standardFragmentSource();

    void setUniform(std::string_view name, int value);
    void setUniform(std::string_view name, float value);
    void setUniform(std::string_view name, Vec2 value);
    void setUniform(std::string_view name, float x, float y, float z);
    void setUniform(std::string_view name, float x, float y, float z, float w);
    // Column-major 4x4.
    void setUniformMatrix(std::string_view name, const std::array<float, 16>& value);

    // Compiles and links now (needs a current context). False when broken.
    bool build();
    bool isBroken() const { return broken_; }
    // "vertex file + fragment file", or the label given.
    const std::string& label() const { return label_; }

    // Binds the program in the current context and sends pending uniforms and, when it
    // changed, the projection. False when the program is broken.
    bool use(const std::array<float, 16>& projection, uint64_t projectionStamp);

    // Used by eng::create.
    ShaderProgram() = default;
    bool init() { return true; }

  protected:
    ~ShaderProgram() override;

  private:
    enum class UniformKind : uint8_t { Int, Float, Vec2, Vec3, Vec4, Mat4 };
    struct Uniform {
        std::string name;
        UniformKind kind = UniformKind::Int;
        int intValue = 0;
        std::array<float, 16> values{};
        int location = -1;
        bool dirty = true;
    };
    Uniform& uniform(std::string_view name, UniformKind kind);
    void sendUniform(Uniform& u) const;
    void releaseGpu();

    std::string vertexSource_;
    std::string fragmentSource_;
    std::string vertexLabel_;
    std::string fragmentLabel_;
    std::string label_;
    std::vector<Uniform> uniforms_;
    uint32_t glName_ = 0;
    uint64_t builtInContext_ = 0;
    int projectionLocation_ = -1;
    int textureLocation_ = -1;
    uint64_t projectionStamp_ = 0;
    bool broken_ = false;
};

}  // namespace eng
