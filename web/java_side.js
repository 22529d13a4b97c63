// The page's Java side: the class net.tavvik.Quillmarr.AndroidNDKHelper of the desktop's Java
// side, in JavaScript, reached by native code through JNI (engine/src/web/jni_web.cpp). It plays
// the ad network and the gallery; as on the desktop, the network has nothing to show unless
// placeholder ads are asked for (a banner of 0 pixels, an interstitial slot that shows nothing
// yet closes when a card would), so every answer keeps its frame. Nothing here runs by itself: answers wait in a queue ordered by
// the engine's simulated time and are delivered only from pump(), which native code calls once a
// frame, so a page run in simulated time replays to the same frames as a desktop run; an answer
// due D seconds after a message comes exactly ceil(30 D) frames after the frame that sent it.
// "savePhoto" offers the captured picture as a download.
(function () {
    const CLASS = "net/tavvik/Quillmarr/AndroidNDKHelper";
    const BANNER_LOAD_SECONDS = 0.5;
    const INTERSTITIAL_LOAD_SECONDS = 1.0;
    const TIME_TOLERANCE = 1e-9;

    const state = {
        answers: [],
        answersQueued: 0,
        placeholderAds: false,
        bannerHeight: 50,
        interstitialCloseSeconds: 3.0,
        writableFolder: ".",
        lastMessage: "",
        bannerLoaded: false,
        bannerVisible: false,
        interstitialLoaded: false,
        interstitialShowing: false,
        interstitialShowingId: 0,
    };

    function callNative(name, argument) {
        const answer = Module.ccall("qm_java_native", "number", ["string", "string", "string"],
                                    [CLASS, name, argument === undefined ? null : argument]);
        if (!answer) throw new Error("java: no native " + name);
        const text = UTF8ToString(answer);
        Module._free(answer);
        return JSON.parse(text).value;
    }

    function now() {
        return callNative("CPPSimulatedSeconds");
    }

    function answerLater(seconds, outcome) {
        const answer = {due: now() + seconds, order: state.answersQueued++, outcome: outcome};
        let at = state.answers.length;
        while (at > 0 && (state.answers[at - 1].due > answer.due)) at--;
        state.answers.splice(at, 0, answer);
    }

    function message(name, params) {
        let out = '{"calling_method_name":' + JSON.stringify(name);
        if (params !== null) out += ',"calling_method_params":' + params;
        return out + "}";
    }

    function interstitialShowing() {
        return state.interstitialShowing && state.placeholderAds;
    }

    function showInterstitial() {
        if (!state.interstitialLoaded || state.interstitialShowing) return;
        state.interstitialLoaded = false;
        state.interstitialShowing = true;
        const shown = ++state.interstitialShowingId;
        if (state.interstitialCloseSeconds >= 0) {
            answerLater(state.interstitialCloseSeconds, function () {
                if (!state.interstitialShowing || shown !== state.interstitialShowingId) return null;
                state.interstitialShowing = false;
                return message("onCloseReturn", null);
            });
        }
    }

    // The photo the screen capture has just written, offered as Quillmarr_NNNN.png; the number
    // counts on across runs of the page, so no download replaces an earlier one.
    function savePhoto() {
        const path = state.writableFolder.replace(/\/$/, "") + "/GalleryImageName.png";
        let bytes;
        try {
            bytes = FS.readFile(path);
        } catch (e) {
            err("java: no photo to save at " + path);
            return;
        }
        let number = 1;
        try {
            number = Number(window.localStorage.getItem("quillmarr.photoNumber") || "1");
            window.localStorage.setItem("quillmarr.photoNumber", String(number + 1));
        } catch (e) {
            number = (Module.savedPhotos || []).length + 1;
        }
        const name = "Quillmarr_" + String(number).padStart(4, "0") + ".png";
        const url = URL.createObjectURL(new Blob([bytes], {type: "image/png"}));
        const link = document.createElement("a");
        link.href = url;
        link.download = name;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
        (Module.savedPhotos = Module.savedPhotos || []).push(name);
    }

    function handle(name) {
        switch (name) {
            case "loadAdMobBanner":
                answerLater(BANNER_LOAD_SECONDS, function () {
                    state.bannerLoaded = true;
                    const height = state.placeholderAds ? state.bannerHeight : 0;
                    return message("returnFromBanner",
                                   '{"bundleid":' + JSON.stringify(String(height)) + "}");
                });
                break;
            case "hideAd": state.bannerVisible = false; break;
            case "showAd": state.bannerVisible = state.bannerLoaded; break;
            case "requestAdMobInterstitial":
                answerLater(INTERSTITIAL_LOAD_SECONDS, function () {
                    state.interstitialLoaded = true;
                    return message("returnFromAD", null);
                });
                break;
            case "loadAdMobInterstitial": showInterstitial(); break;
            case "savePhoto": savePhoto(); break;
            default: err("java: unknown message " + name);
        }
    }

    const AndroidNDKHelper = {
        configure: function (placeholders, bannerHeightPixels, closeSeconds, galleryFolder,
                             writable) {
            state.answers = [];
            state.lastMessage = "";
            state.placeholderAds = placeholders;
            state.bannerHeight = bannerHeightPixels;
            state.interstitialCloseSeconds = closeSeconds;
            state.writableFolder = writable;
            state.bannerLoaded = false;
            state.bannerVisible = false;
            state.interstitialLoaded = false;
            state.interstitialShowing = false;
            ++state.interstitialShowingId;
        },
        pump: function () {
            const time = now();
            while (state.answers.length > 0 && state.answers[0].due <= time + TIME_TOLERANCE) {
                const text = state.answers.shift().outcome();
                if (text !== null) callNative("CPPNativeCallHandler", text);
            }
        },
        RecieveCppMessage: function (text) {
            state.lastMessage = text;
            let parsed;
            try {
                parsed = JSON.parse(text);
            } catch (fault) {
                err("java: cannot read message " + text + ": " + fault.message);
                return;
            }
            if (!parsed || typeof parsed !== "object" ||
                typeof parsed.calling_method_name !== "string") {
                err("java: message without a name: " + text);
                return;
            }
            handle(parsed.calling_method_name);
        },
        lastMessage: function () { return state.lastMessage; },
        isBannerVisible: function () { return state.bannerVisible && state.placeholderAds; },
        bannerHeight: function () { return state.bannerHeight; },
        isInterstitialShowing: interstitialShowing,
        closeInterstitial: function () {
            if (!interstitialShowing()) return;
            state.interstitialShowing = false;
            ++state.interstitialShowingId;
            const answer = message("onCloseReturn", null);
            answerLater(0.0, function () { return answer; });
        },
    };

    Module.javaClasses = Module.javaClasses || {};
    Module.javaClasses[CLASS] = AndroidNDKHelper;
})();
