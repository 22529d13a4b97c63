package net.tavvik.Quillmarr;

import java.nio.file.Path;
import java.util.Map;
import java.util.PriorityQueue;

/**
 * The Java side of the bridge on the desktop. Native code hands every message to
 * {@link #RecieveCppMessage}; the answers go back through {@link #CPPNativeCallHandler}.
 *
 * It plays the ad network and the gallery. A desktop has no ad network, so by default it answers
 * as a device whose network has nothing to show: the banner loads with a height of 0 pixels (no
 * strip, no squeeze) and an interstitial slot shows nothing, yet every answer comes as and when a
 * filled one would, so the game's loading overlay keeps its timing. With placeholder ads (for
 * tests and automation) the network fills: a banner strip and an interstitial card, drawn by the
 * host. Nothing of it runs on a thread of its own (the gallery only warms up its library calls on
 * one, touching no state): answers wait in a queue ordered by simulated time and are delivered
 * only from {@link #pump}, which the host calls once a frame on the rendering thread, so a run in
 * simulated time is reproducible
 * and native code is only ever entered on the thread that owns the scene. Time is the engine's
 * own ({@link #CPPSimulatedSeconds}): an answer due D seconds after a message comes exactly
 * ceil(30 D) frames after the frame that sent it, wherever in the frame that was.
 */
public final class AndroidNDKHelper {
    /** How long the banner takes to load before its height is reported. */
    static final double BANNER_LOAD_SECONDS = 0.5;
    /** How long an interstitial takes to load after it was requested. */
    static final double INTERSTITIAL_LOAD_SECONDS = 1.0;

    private static final double TIME_TOLERANCE = 1e-9;

    /** Something that happens when its time comes and may produce an answer (or null). */
    private interface Outcome {
        String happen();
    }

    private record Answer(double due, long order, Outcome outcome) {}

    private static final PriorityQueue<Answer> answers = new PriorityQueue<>((a, b) -> {
        int byTime = Double.compare(a.due, b.due);
        return byTime != 0 ? byTime : Long.compare(a.order, b.order);
    });
    private static long answersQueued;

    private static boolean placeholderAds;
    private static int bannerHeight = 50;
    private static double interstitialCloseSeconds = 3.0;
    private static Gallery gallery = new Gallery(Path.of("."));
    private static Path writableFolder = Path.of(".");

    private static String lastMessage = "";
    private static boolean galleryWarmedUp;

    private static boolean bannerLoaded;
    private static boolean bannerVisible;
    private static boolean interstitialLoaded;
    private static boolean interstitialShowing;
    /** Tells one showing of the interstitial from the next, so a stale close does nothing. */
    private static long interstitialShowingId;

    private AndroidNDKHelper() {}

    /** Native code's entry: one encoded message. Implemented by the bridge. */
    public static native void CPPNativeCallHandler(String message);

    /** The engine's simulated time of the frame being run, in seconds. Implemented by the host. */
    public static native double CPPSimulatedSeconds();

    /** A line of the engine's log: standard error and the event log. Implemented by the host. */
    public static native void CPPLog(String line);

    /** Reports a fault where a run's log shows it; standard error when no host has linked in. */
    static void report(String line) {
        try {
            CPPLog(line);
        } catch (UnsatisfiedLinkError noHost) {
            System.err.println(line);
        }
    }

    /**
     * Starts afresh with these settings: no banner, no interstitial, no pending answer.
     * `placeholders` makes the ad network fill (a banner of `bannerHeightPixels`, an
     * interstitial card); without it nothing ever shows. `closeSeconds` below zero means a shown
     * interstitial is never closed by itself (only {@link #closeInterstitial} closes it).
     */
    public static void configure(boolean placeholders, int bannerHeightPixels, double closeSeconds,
            String galleryFolder, String writable) {
        answers.clear();
        lastMessage = "";
        placeholderAds = placeholders;
        bannerHeight = bannerHeightPixels;
        interstitialCloseSeconds = closeSeconds;
        gallery = new Gallery(Path.of(galleryFolder));
        writableFolder = Path.of(writable);
        if (!galleryWarmedUp) {
            galleryWarmedUp = true;
            Gallery.warmUpInBackground();
        }
        bannerLoaded = false;
        bannerVisible = false;
        interstitialLoaded = false;
        interstitialShowing = false;
        ++interstitialShowingId;
    }

    /** Delivers every answer that has come due by the engine's time, in order. */
    public static void pump() {
        double now = CPPSimulatedSeconds();
        while (!answers.isEmpty() && answers.peek().due <= now + TIME_TOLERANCE) {
            String message = answers.poll().outcome.happen();
            if (message != null) {
                CPPNativeCallHandler(message);
            }
        }
    }

    /** Every message from native code. Faults are reported and never thrown back into it. */
    public static void RecieveCppMessage(String message) {
        lastMessage = message;
        try {
            Object parsed = Json.parse(message);
            if (!(parsed instanceof Map<?, ?> map)
                    || !(map.get("calling_method_name") instanceof String name)) {
                report("java: message without a name: " + message);
                return;
            }
            handle(name);
        } catch (RuntimeException fault) {
            report("java: cannot read message " + message + ": " + fault);
        }
    }

    /** The last message native code sent, exactly as it arrived ("" before the first). */
    public static String lastMessage() {
        return lastMessage;
    }

    public static boolean isBannerVisible() {
        return bannerVisible && placeholderAds;
    }

    public static int bannerHeight() {
        return bannerHeight;
    }

    /** Whether an interstitial card covers the game (never while the network has no fill). */
    public static boolean isInterstitialShowing() {
        return interstitialShowing && placeholderAds;
    }

    /** The player closed the shown interstitial (the host's close button). */
    public static void closeInterstitial() {
        if (isInterstitialShowing()) {
            interstitialClosed();
        }
    }

    private static void handle(String name) {
        switch (name) {
            case "loadAdMobBanner" -> answerLater(BANNER_LOAD_SECONDS, () -> {
                bannerLoaded = true;
                int height = placeholderAds ? bannerHeight : 0;
                return message("returnFromBanner",
                        "{\"bundleid\":" + Json.quote(Integer.toString(height)) + "}");
            });
            case "hideAd" -> bannerVisible = false;
            case "showAd" -> bannerVisible = bannerLoaded;
            case "requestAdMobInterstitial" -> answerLater(INTERSTITIAL_LOAD_SECONDS, () -> {
                interstitialLoaded = true;
                return message("returnFromAD", null);
            });
            case "loadAdMobInterstitial" -> showInterstitial();
            case "savePhoto" -> gallery.savePhoto(writableFolder);
            default -> report("java: unknown message " + name);
        }
    }

    /**
     * Without fill the slot is held, showing nothing, for as long as a card would show, so the
     * close comes in the same frame either way.
     */
    private static void showInterstitial() {
        if (!interstitialLoaded || interstitialShowing) {
            return;
        }
        interstitialLoaded = false;
        interstitialShowing = true;
        long shown = ++interstitialShowingId;
        if (interstitialCloseSeconds >= 0.0) {
            answerLater(interstitialCloseSeconds, () -> {
                if (!interstitialShowing || shown != interstitialShowingId) {
                    return null;
                }
                interstitialShowing = false;
                return message("onCloseReturn", null);
            });
        }
    }

    private static void interstitialClosed() {
        interstitialShowing = false;
        ++interstitialShowingId;
        String answer = message("onCloseReturn", null);
        answerLater(0.0, () -> answer);
    }

    private static void answerLater(double seconds, Outcome outcome) {
        answers.add(new Answer(CPPSimulatedSeconds() + seconds, answersQueued++, outcome));
    }

    private static String message(String name, String params) {
        StringBuilder out = new StringBuilder("{\"calling_method_name\":").append(Json.quote(name));
        if (params != null) {
            out.append(",\"calling_method_params\":").append(params);
        }
        return out.append('}').toString();
    }
}
