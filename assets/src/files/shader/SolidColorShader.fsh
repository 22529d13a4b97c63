// Every pixel of the sprite in one solid colour: red and blue from the two integer uniforms
// (0 or 255), green zero, the texture's alpha kept. Drawn additively, pixels where two sprites
// overlap come out with both red and blue.
precision mediump float;
uniform sampler2D u_texture;
uniform int u_color_red;
uniform int u_color_blue;
varying vec2 v_texCoord;
varying float v_alpha;

void main() {
    float alpha = texture2D(u_texture, v_texCoord).a * v_alpha;
    vec3 solid = vec3(float(u_color_red) / 255.0, 0.0, float(u_color_blue) / 255.0);
    gl_FragColor = vec4(solid * alpha, alpha);
}
