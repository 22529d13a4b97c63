package net.tavvik.Quillmarr;

import java.io.IOException;
import java.io.OutputStream;
import java.nio.file.AccessDeniedException;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.FileSystemException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.NoSuchFileException;
import java.nio.file.NotDirectoryException;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.util.Locale;

/**
 * The desktop stand-in for the device's photo gallery: a folder that pictures are copied into,
 * each under a new name, so a saved photo is never overwritten.
 */
final class Gallery {
    /** The picture the game's screen capture writes into its writable folder. */
    static final String CAPTURED_PICTURE = "GalleryImageName.png";

    private static final int MAX_NUMBER = 100_000;

    private final Path folder;

    Gallery(Path folder) {
        this.folder = folder.toAbsolutePath().normalize();
    }

    Path folder() {
        return folder;
    }

    /**
     * Goes once through what saving a photo uses -- the name's format, the checks, an exclusive
     * create and a copy -- on a scratch folder of its own, on a thread of its own, so that the
     * classes are loaded and linked before the first photo: that first call is made inside a
     * frame and would otherwise wait for all of it. Touches no state of the gallery's.
     */
    static void warmUpInBackground() {
        Thread warmer = new Thread(Gallery::warmUp, "quillmarr-gallery-warm-up");
        warmer.setDaemon(true);
        warmer.start();
    }

    private static void warmUp() {
        Path scratch = null;
        try {
            scratch = Files.createTempDirectory("quillmarr-warm-up");
            Path source = scratch.resolve(CAPTURED_PICTURE);
            Files.write(source, new byte[] {0});
            if (Files.isRegularFile(source, LinkOption.NOFOLLOW_LINKS)) {
                Path target = scratch.resolve(String.format("Quillmarr_%04d.png", 1));
                copyToNewFile(source, target);
                try {
                    copyToNewFile(source, target);
                } catch (FileAlreadyExistsException expected) {
                    // the path a taken name goes
                }
                Files.delete(target);
            }
            Files.delete(source);
        } catch (IOException | RuntimeException ignored) {
            // Only a warm-up: the real save reports its own trouble.
        } finally {
            if (scratch != null) {
                try {
                    Files.deleteIfExists(scratch);
                } catch (IOException ignored) {
                    // left in the temporary folder
                }
            }
        }
    }

    /**
     * Copies the captured picture of `writableFolder` into the gallery as "Quillmarr_NNNN.png",
     * the first number not taken yet. The new file is created exclusively (it fails rather than
     * replacing anything that appeared meanwhile, a symbolic link included), and a symbolic link
     * in place of the captured picture is refused, so nothing outside the two folders is read
     * or written. Returns the new file, or null with a line on standard error.
     */
    Path savePhoto(Path writableFolder) {
        Path source = writableFolder.toAbsolutePath().normalize().resolve(CAPTURED_PICTURE);
        if (!Files.isRegularFile(source, LinkOption.NOFOLLOW_LINKS)) {
            System.err.println("gallery: no picture to save at " + source);
            return null;
        }
        try {
            Files.createDirectories(folder);
        } catch (IOException failure) {
            System.err.println("gallery: cannot create " + folder + ": " + reason(failure));
            return null;
        }
        for (int number = 1; number <= MAX_NUMBER; ++number) {
            Path target = folder.resolve(String.format(Locale.ROOT, "Quillmarr_%04d.png", number));
            try {
                copyToNewFile(source, target);
                return target;
            } catch (FileAlreadyExistsException taken) {
                continue;
            } catch (IOException failure) {
                System.err.println("gallery: saving " + source + " as " + target + " failed: "
                        + reason(failure));
                return null;
            }
        }
        System.err.println("gallery: " + folder + " holds no free name");
        return null;
    }

    /**
     * What went wrong, as the system says it. A file system failure's message is only the path it
     * failed on, which the caller has already named.
     */
    static String reason(IOException failure) {
        if (failure instanceof FileSystemException system) {
            if (system.getReason() != null) {
                return system.getReason();
            }
            if (failure instanceof AccessDeniedException) {
                return "Permission denied";
            }
            if (failure instanceof FileAlreadyExistsException) {
                return "File exists";
            }
            if (failure instanceof NoSuchFileException) {
                return "No such file or directory";
            }
            if (failure instanceof NotDirectoryException) {
                return "Not a directory";
            }
            return failure.getClass().getSimpleName();
        }
        return failure.getMessage();
    }

    /** A copy that leaves no partial file behind when it fails after creating the target. */
    private static void copyToNewFile(Path source, Path target) throws IOException {
        boolean created = false;
        try (OutputStream out = Files.newOutputStream(target, StandardOpenOption.CREATE_NEW,
                     StandardOpenOption.WRITE)) {
            created = true;
            Files.copy(source, out);
        } catch (IOException failure) {
            if (created) {
                Files.deleteIfExists(target);
            }
            throw failure;
        }
    }
}
