/*
 * Keeps shader sources and uniform values in memory and turns them into a GL program on first use.
 * Creating a program or setting a uniform needs no compile; use() calls build(), makes the program
 * current and sends what has changed. GL objects die with their context, so the program remembers
 * the GLContext::generation() it was built in, and a different generation makes build() compile
 * again and resend the stored uniforms. A failed load, compile or link sets broken_, after which
 * build() gives up at once instead of logging the same error each frame.
 */
#include "eng/shader_program.h"

#include <GLES2/gl2.h>

#include "eng/event_sink.h"
#include "eng/gl_context.h"
#include "eng/log.h"
#include "render_files.h"

namespace eng {

namespace {

// The attribute and uniform names here are the ones build() binds and looks up, so a custom shader
// has to use the same names to receive that data.
const char* const kStandardVertex = R"(
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_projection;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* const kStandardFragment = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// GLSL ES has no default float precision in fragment shaders, so one is supplied when the source
// names none. A source with #version is left alone because that directive must come before any
// other code. The added line shifts the line numbers in compile errors by one.
std::string withPrecision(const std::string& fragment) {
    if (fragment.find("precision") != std::string::npos ||
        fragment.find("#version") != std::string::npos) {
        return fragment;
    }
    return "precision mediump float;\n" + fragment;
}

std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // GL's length counts the closing null, so the buffer has room for it; the loop below strips it
    // together with trailing newlines. A length of 0 gives an empty string.
    std::string text(size_t(length > 0 ? length : 0), '\0');
    if (length > 0) {
        if (isProgram) {
            glGetProgramInfoLog(object, length, nullptr, text.data());
        } else {
            glGetShaderInfoLog(object, length, nullptr, text.data());
        }
    }
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n'))
        text.pop_back();
    return text;
}

// Returns 0 on failure, after logging the reason and deleting the shader; otherwise the caller
// owns the shader.
GLuint compile(GLenum stage, const std::string& source, const std::string& fileLabel) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        logf("shader: %s does not compile: %s", fileLabel.c_str(), infoLog(shader, false).c_str());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

const char* ShaderProgram::standardVertexSource() {
    return kStandardVertex;
}

const char* ShaderProgram::standardFragmentSource() {
    return kStandardFragment;
}

// Returns a program even when a file is missing; it is marked broken and its use() returns false.
// Both files are tried, so two missing files give two reports.
ShaderProgram* ShaderProgram::createFromFiles(std::string_view vertexFile,
                                              std::string_view fragmentFile) {
    ShaderProgram* program = eng::create<ShaderProgram>();
    program->vertexLabel_ = vertexFile;
    program->fragmentLabel_ = fragmentFile;
    program->label_ = std::string(vertexFile) + " + " + std::string(fragmentFile);
    for (auto [file, source] : {std::pair{vertexFile, &program->vertexSource_},
                                std::pair{fragmentFile, &program->fragmentSource_}}) {
        const std::string path = render_files::find(file);
        if (path.empty() || !render_files::readText(path, *source)) {
            logf("shader: missing shader file %.*s", int(file.size()), file.data());
            EventSink::emit("missing", {{"file", file}, {"name", ""}});
            program->broken_ = true;
        }
    }
    return program;
}

ShaderProgram* ShaderProgram::createFromSources(std::string vertexSource,
                                                std::string fragmentSource,
                                                std::string_view label) {
    ShaderProgram* program = eng::create<ShaderProgram>();
    program->vertexSource_ = std::move(vertexSource);
    program->fragmentSource_ = std::move(fragmentSource);
    program->label_ = label;
    program->vertexLabel_ = std::string(label) + " (vertex)";
    program->fragmentLabel_ = std::string(label) + " (fragment)";
    return program;
}

ShaderProgram::~ShaderProgram() {
    releaseGpu();
}

// A name from an earlier context is only forgotten: in the new context the same number may belong
// to another program, which deleting it would destroy.
void ShaderProgram::releaseGpu() {
    if (glName_ != 0 && builtInContext_ == GLContext::generation())
        glDeleteProgram(glName_);
    glName_ = 0;
}

bool ShaderProgram::build() {
    if (broken_)
        return false;
    if (glName_ != 0 && builtInContext_ == GLContext::generation())
        return true;
    glName_ = 0;
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource_, vertexLabel_);
    GLuint fragment = compile(GL_FRAGMENT_SHADER, withPrecision(fragmentSource_), fragmentLabel_);
    // Both stages are compiled before this test, so one attempt logs the errors of both. The stage
    // that did compile has to be deleted here.
    if (vertex == 0 || fragment == 0) {
        if (vertex != 0)
            glDeleteShader(vertex);
        if (fragment != 0)
            glDeleteShader(fragment);
        broken_ = true;
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Attribute locations take effect only at link time, so they are bound before glLinkProgram.
    glBindAttribLocation(program, kPositionLocation, "a_position");
    glBindAttribLocation(program, kColorLocation, "a_color");
    glBindAttribLocation(program, kTexCoordLocation, "a_texCoord");
    glLinkProgram(program);
    // While attached, the shaders are only flagged for deletion; they go when the program does.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        logf("shader: %s does not link: %s", label_.c_str(), infoLog(program, true).c_str());
        glDeleteProgram(program);
        broken_ = true;
        return false;
    }
    glName_ = program;
    builtInContext_ = GLContext::generation();
    projectionLocation_ = glGetUniformLocation(program, "u_projection");
    textureLocation_ = glGetUniformLocation(program, "u_texture");
    // A newly linked program has no projection yet, so the stamp is reset to make use() upload it.
    // Stamps passed to use() must therefore not be 0, which would count as already sent.
    projectionStamp_ = 0;
    // glUniform calls act on the current program, so it is bound before the sampler is pointed at
    // texture unit 0.
    glUseProgram(program);
    if (textureLocation_ >= 0)
        glUniform1i(textureLocation_, 0);
    // Locations can differ after each link, and the new program holds none of the stored values.
    for (Uniform& u : uniforms_) {
        u.location = glGetUniformLocation(program, u.name.c_str());
        u.dirty = true;
    }
    return true;
}

// On false, GL's current program is left as it was. The projection is compared by stamp rather
// than by its 16 floats, so a changed matrix needs a new stamp.
bool ShaderProgram::use(const std::array<float, 16>& projection, uint64_t projectionStamp) {
    if (!build())
        return false;
    glUseProgram(glName_);
    if (projectionLocation_ >= 0 && projectionStamp != projectionStamp_) {
        glUniformMatrix4fv(projectionLocation_, 1, GL_FALSE, projection.data());
        projectionStamp_ = projectionStamp;
    }
    for (Uniform& u : uniforms_) {
        if (u.dirty)
            sendUniform(u);
    }
    return true;
}

// Finds or adds the record for a name. Setting a name again with another type changes its kind,
// and the latest one decides which GL call is made.
ShaderProgram::Uniform& ShaderProgram::uniform(std::string_view name, UniformKind kind) {
    for (Uniform& u : uniforms_) {
        if (u.name == name) {
            u.kind = kind;
            u.dirty = true;
            return u;
        }
    }
    Uniform& u = uniforms_.emplace_back();
    u.name = name;
    u.kind = kind;
    // Before the first build, or after a context change, there is no program to ask; build() fills
    // in the location later.
    if (glName_ != 0 && builtInContext_ == GLContext::generation()) {
        u.location = glGetUniformLocation(glName_, u.name.c_str());
    }
    return u;
}

void ShaderProgram::sendUniform(Uniform& u) const {
    // Cleared even when the shader has no such uniform (location -1), so it is not tried again
    // each frame; build() marks it dirty again.
    u.dirty = false;
    if (u.location < 0)
        return;
    switch (u.kind) {
        case UniformKind::Int:
            glUniform1i(u.location, u.intValue);
            break;
        case UniformKind::Float:
            glUniform1f(u.location, u.values[0]);
            break;
        case UniformKind::Vec2:
            glUniform2fv(u.location, 1, u.values.data());
            break;
        case UniformKind::Vec3:
            glUniform3fv(u.location, 1, u.values.data());
            break;
        case UniformKind::Vec4:
            glUniform4fv(u.location, 1, u.values.data());
            break;
        case UniformKind::Mat4:
            glUniformMatrix4fv(u.location, 1, GL_FALSE, u.values.data());
            break;
    }
}

// Integers have their own field because GL takes int and sampler uniforms through glUniform1i.
void ShaderProgram::setUniform(std::string_view name, int value) {
    uniform(name, UniformKind::Int).intValue = value;
}

void ShaderProgram::setUniform(std::string_view name, float value) {
    uniform(name, UniformKind::Float).values[0] = value;
}

void ShaderProgram::setUniform(std::string_view name, Vec2 value) {
    Uniform& u = uniform(name, UniformKind::Vec2);
    u.values[0] = value.x;
    u.values[1] = value.y;
}

void ShaderProgram::setUniform(std::string_view name, float x, float y, float z) {
    Uniform& u = uniform(name, UniformKind::Vec3);
    u.values[0] = x;
    u.values[1] = y;
    u.values[2] = z;
}

void ShaderProgram::setUniform(std::string_view name, float x, float y, float z, float w) {
    Uniform& u = uniform(name, UniformKind::Vec4);
    u.values[0] = x;
    u.values[1] = y;
    u.values[2] = z;
    u.values[3] = w;
}

// The matrix is sent untransposed, so the 16 values must be in column-major order.
void ShaderProgram::setUniformMatrix(std::string_view name, const std::array<float, 16>& value) {
    uniform(name, UniformKind::Mat4).values = value;
}

}  // namespace eng
