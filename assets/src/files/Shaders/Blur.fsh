// A box blur of the texture: sampleNum x sampleNum taps spread over blurRadius pixels
// of a picture of `resolution` pixels.
precision mediump float;
uniform sampler2D u_texture;
uniform vec2 resolution;
uniform float blurRadius;
uniform float sampleNum;
varying vec4 v_color;
varying vec2 v_texCoord;

vec4 blur(vec2 p) {
    if (blurRadius <= 0.0 || sampleNum <= 1.0) {
        return texture2D(u_texture, p);
    }
    vec4 sum = vec4(0.0);
    float count = 0.0;
    vec2 unit = 1.0 / resolution;
    float spacing = 2.0 * blurRadius / (sampleNum - 1.0);
    // GLSL ES 2 loops need constant bounds; taps beyond sampleNum are skipped.
    for (int iy = 0; iy < 15; ++iy) {
        if (float(iy) >= sampleNum) break;
        for (int ix = 0; ix < 15; ++ix) {
            if (float(ix) >= sampleNum) break;
            vec2 offset = vec2(float(ix), float(iy)) * spacing - vec2(blurRadius);
            sum += texture2D(u_texture, p + offset * unit);
            count += 1.0;
        }
    }
    return sum / count;
}

void main() {
    gl_FragColor = blur(v_texCoord) * v_color;
}
