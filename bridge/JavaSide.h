#pragma once
// The desktop host's handle on the Java side: the class net.tavvik.Quillmarr.AndroidNDKHelper
// of java/, run in an embedded JVM. It plays the ad network (banner, interstitial) and the
// gallery. Its answers are held in the engine's simulated time and delivered only from pump(),
// which the director runs once a frame at its pickup point on the rendering thread, so runs are
// reproducible, an answer due D seconds after a message arrives exactly ceil(30 D) frames after
// the frame that sent it, and native code is entered on the thread that owns the scene.
//
// Lifecycle: start() once per process (it starts the JVM, registers the native entries, hands
// over the settings and installs pump() as the director's answer pump) → configure() to start
// the Java side afresh (tests; it installs the pump again after a Director::reset). Without a Java
// side every call here is a no-op and every bridge send finds nothing.

#include <string>
#include <string_view>

struct JavaSideDef {
    // False: run as without a JVM (the host's --no-java).
    bool enabled = true;
    // Where the jar of java/ is; "" means the one the build made.
    std::string classPath;
    // True: the ad network fills, with a banner strip and an interstitial card (tests and
    // automation). False: as a device whose network has nothing to show, a banner of 0 pixels
    // and an interstitial that never shows, every answer still in the frame a filled one takes.
    bool placeholderAds = false;
    // What the banner reports as its height with placeholder ads, in device pixels.
    int bannerHeightPixels = 50;
    // Seconds after which a shown interstitial reports itself closed; below zero or infinity:
    // never.
    double interstitialCloseSeconds = 3.0;
    // Where "savePhoto" stores pictures; "" means defaultGalleryFolder().
    std::string galleryFolder;
    // Where the screen capture writes "GalleryImageName.png"; "" means the engine's writable
    // folder.
    std::string writableFolder;
};

class JavaSide {
  public:
    // Starts the JVM (only the first call of a process can), registers the native entry and
    // configures the Java side. False, after one log line, when there is no Java side.
    static bool start(const JavaSideDef& def);
    static bool isAvailable();
    // Starts the Java side afresh with these settings: nothing pending, no banner or
    // interstitial.
    static void configure(const JavaSideDef& def);

    // Answers that have come due by the director's simulated time reach native code now. Run by
    // the director every frame; hosts do not call it themselves.
    static void pump();

    // A message text delivered as the Java side delivers one (the script's `raw TEXT`).
    static void deliverText(std::string_view text);
    // {"calling_method_name": name, "calling_method_params": params} delivered the same way (the
    // script's `java NAME [JSON]`); `paramsJson` empty means no parameters. False, and nothing
    // delivered, when `paramsJson` is not JSON.
    static bool deliverMessage(std::string_view name, std::string_view paramsJson);

    // What the host draws over the game in a window.
    static bool isBannerVisible();
    static int bannerHeightPixels();
    static bool isInterstitialShowing();
    // The player pressed the shown interstitial's close button.
    static void closeInterstitial();

    // The last message the Java side received, exactly as it arrived ("" before the first).
    static std::string lastMessageReceived();

    static std::string defaultClassPath();
    // $XDG_PICTURES_DIR, else the pictures folder of the XDG user-dirs file
    // ($XDG_CONFIG_HOME/user-dirs.dirs, else ~/.config/user-dirs.dirs), else ~/Pictures.
    static std::string defaultGalleryFolder();
};
