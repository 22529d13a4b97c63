/*
 * Plays music and effects through the browser's Web Audio. The C++ methods at the end call the
 * EM_JS functions, which share one state object that the constructor puts on Module. A path goes
 * to audio.buffer, which reads and decodes the file, keeps the result and runs a callback that
 * starts a source. Decoding ends after the call has returned, so each callback first checks that
 * its sound is still wanted.
 */
#include "web_audio.h"

#include <emscripten.h>

#include "eng/file_utils.h"

namespace web {

namespace {

// clang-format off
EM_JS(void, qm_audio_init, (), {
    const audio = Module.quillmarrAudio = {
        context: null, buffers: new Map(), music: null, musicGain: null, musicVolume: 1,
        effects: new Map(), away: false,
    };
    audio.ensure = function() {
        if (audio.context) return audio.context;
        const Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return null;
        audio.context = new Context();
        audio.musicGain = audio.context.createGain();
        // A volume set before the context existed was only stored in musicVolume, so it takes
        // effect here.
        audio.musicGain.gain.value = audio.musicVolume;
        audio.musicGain.connect(audio.context.destination);
        return audio.context;
    };
    // The browser lets a page's sound start only in the handler of a gesture that counts as
    // the player's: a key, a click, the end of a tap (not its start). The first one starts it,
    // unless the game is away then.
    audio.unlock = function() {
        const context = audio.ensure();
        if (!context || audio.away || context.state !== "suspended") return;
        context.resume();
    };
    ["keydown", "mousedown", "pointerup", "touchend", "click"].forEach(function(name) {
        window.addEventListener(name, audio.unlock, {capture: true, passive: true});
    });
    // A decoded buffer for a file of the page's file system; null while decoding or after a
    // failure (then the sound is left out, as a device does with a file it cannot play).
    audio.buffer = function(path, then) {
        const context = audio.ensure();
        if (!context) return;
        const known = audio.buffers.get(path);
        if (known instanceof AudioBuffer) { then(known); return; }
        if (known) { known.push(then); return; }
        // The list goes into the map before decoding starts, so a request for the same file made
        // meanwhile joins it and the file is decoded once.
        const waiting = [then];
        audio.buffers.set(path, waiting);
        let bytes;
        try { bytes = FS.readFile(path); } catch (e) { audio.buffers.set(path, "missing"); return; }
        // decodeAudioData detaches the buffer it is given, so it gets a copy holding exactly the
        // file's bytes.
        context.decodeAudioData(bytes.slice().buffer).then(function(buffer) {
            audio.buffers.set(path, buffer);
            waiting.forEach(function(call) { call(buffer); });
        }, function() {
            audio.buffers.set(path, "undecodable");
            err("audio: cannot decode " + path);
        });
    };
});

EM_JS(void, qm_audio_play_music, (const char* path, int loop), {
    const audio = Module.quillmarrAudio;
    const file = UTF8ToString(path);
    if (audio.music) { try { audio.music.stop(); } catch (e) {} }
    const token = audio.musicToken = (audio.musicToken || 0) + 1;
    audio.buffer(file, function(buffer) {
        // Each play or stop raises the token. If track A (token 1) is still decoding when B is
        // requested (token 2), A's callback compares 1 with 2 and starts nothing.
        if (token !== audio.musicToken) return;
        const source = audio.context.createBufferSource();
        source.buffer = buffer;
        source.loop = !!loop;
        source.connect(audio.musicGain);
        source.start();
        audio.music = source;
    });
});

// Raising the token also cancels a track that is still decoding and has no source to stop yet.
EM_JS(void, qm_audio_stop_music, (), {
    const audio = Module.quillmarrAudio;
    audio.musicToken = (audio.musicToken || 0) + 1;
    if (audio.music) { try { audio.music.stop(); } catch (e) {} audio.music = null; }
});

EM_JS(void, qm_audio_music_volume, (float volume), {
    const audio = Module.quillmarrAudio;
    audio.musicVolume = volume;
    if (audio.musicGain) audio.musicGain.gain.value = volume;
});

EM_JS(void, qm_audio_play_effect, (unsigned id, const char* path, int loop, float pitch, float pan,
                                   float gain), {
    const audio = Module.quillmarrAudio;
    const file = UTF8ToString(path);
    audio.effects.set(id, null);
    audio.buffer(file, function(buffer) {
        // The null entry set above marks the effect as wanted while it decodes; a stop in between
        // removes the id, and nothing starts here.
        if (!audio.effects.has(id)) return;
        const context = audio.context;
        const source = context.createBufferSource();
        source.buffer = buffer;
        source.loop = !!loop;
        source.playbackRate.value = pitch > 0 ? pitch : 1;
        const level = context.createGain();
        level.gain.value = gain;
        let last = level;
        // Pan is clamped to the panner's range, so 1.5 plays as 1; a browser without the panner
        // plays the effect unpanned.
        if (context.createStereoPanner) {
            const panner = context.createStereoPanner();
            panner.pan.value = Math.max(-1, Math.min(1, pan));
            level.connect(panner);
            last = panner;
        }
        source.connect(level);
        last.connect(context.destination);
        source.onended = function() {
            // onended also fires after stop(), when the id may already belong to a newer source,
            // so a source removes the entry only if it is still its own.
            if (audio.effects.get(id) === source) audio.effects.delete(id);
        };
        source.start();
        audio.effects.set(id, source);
    });
});

EM_JS(void, qm_audio_stop_effect, (unsigned id), {
    const audio = Module.quillmarrAudio;
    const source = audio.effects.get(id);
    audio.effects.delete(id);
    if (source) { try { source.stop(); } catch (e) {} }
});

// Clearing drops the null entries too, so effects still decoding do not start afterwards.
EM_JS(void, qm_audio_stop_all, (), {
    const audio = Module.quillmarrAudio;
    audio.effects.forEach(function(source) { if (source) { try { source.stop(); } catch (e) {} } });
    audio.effects.clear();
});

EM_JS(void, qm_audio_resume, (), {
    const audio = Module.quillmarrAudio;
    if (audio) audio.unlock();
});

// Away, the sound holds where it is; back, it goes on if it had started.
EM_JS(void, qm_audio_set_away, (int away), {
    const audio = Module.quillmarrAudio;
    if (!audio) return;
    audio.away = !!away;
    const context = audio.context;
    if (!context) return;
    if (away && context.state === "running") {
        // Remembers that a running context was held; one that no gesture had started stays
        // suspended on return and waits for unlock.
        audio.heldRunning = true;
        context.suspend();
    } else if (!away && audio.heldRunning) {
        audio.heldRunning = false;
        context.resume();
    }
});
// clang-format on

}  // namespace

WebAudio::WebAudio() {
    qm_audio_init();
}

void WebAudio::playMusic(const std::string& path, bool loop) {
    // Set whatever becomes of the decoding; only stopMusic clears it, so a track that ends by
    // itself still counts as playing.
    musicPlaying_ = true;
    // The path pointer is needed only during this call, as the script copies it into its own
    // string at once.
    qm_audio_play_music(eng::FileUtils::instance().fullPathForFilename(path).c_str(), loop ? 1 : 0);
}

void WebAudio::stopMusic() {
    musicPlaying_ = false;
    qm_audio_stop_music();
}

void WebAudio::setMusicVolume(float volume) {
    qm_audio_music_volume(volume);
}

void WebAudio::playEffect(unsigned id, const std::string& path, const eng::EffectParams& params) {
    qm_audio_play_effect(id, eng::FileUtils::instance().fullPathForFilename(path).c_str(),
                         params.loop ? 1 : 0, params.pitch, params.pan, params.gain);
}

void WebAudio::stopEffect(unsigned id) {
    qm_audio_stop_effect(id);
}

void WebAudio::stopAllEffects() {
    qm_audio_stop_all();
}

void WebAudio::resumeAfterGesture() {
    qm_audio_resume();
}

void WebAudio::setAway(bool away) {
    qm_audio_set_away(away ? 1 : 0);
}

}  // namespace web
