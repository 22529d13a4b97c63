// Draws a sprite's quad for the pixel hit test: the same inputs as the standard textured program.
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_projection;
varying vec2 v_texCoord;
varying float v_alpha;

void main() {
    gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_alpha = a_color.a;
}
