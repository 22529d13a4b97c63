package net.tavvik.Quillmarr;

import java.io.IOException;
import java.io.OutputStream;
import java.nio.channels.Channels;
import java.nio.channels.FileChannel;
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
     * Goes once through what saving a photo uses -- the name's format, the checks, a whole copy
     * under a temporary name and the names given to it -- on a scratch folder of its own, on a
     * thread of its own, so that the classes are loaded and linked before the first photo: that
     * first call is made inside a frame and would otherwise wait for all of it. Touches no
     * state of the gallery's.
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
                Path target = scratch.resolve(photoName(1));
                Path whole = wholeCopy(scratch, source);
                giveName(scratch, whole, target);
                try {
                    giveName(scratch, whole, target);
                } catch (FileAlreadyExistsException expected) {
                    // the path a taken name goes
                }
                deleteQuietly(whole);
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
     * the first number not taken yet. The new name is given only to a whole picture: the copy is
     * written to a temporary file in the gallery folder, synced to the disk, and then linked to
     * the new name, which fails rather than replacing anything that appeared meanwhile (a
     * symbolic link included). A kill at any instant leaves either no new photo or a whole one.
     * A symbolic link in place of the captured picture is refused, so nothing outside the two
     * folders is read or written. Returns the new file, or null with a line in the engine's log.
     */
    Path savePhoto(Path writableFolder) {
        Path source = writableFolder.toAbsolutePath().normalize().resolve(CAPTURED_PICTURE);
        if (!Files.isRegularFile(source, LinkOption.NOFOLLOW_LINKS)) {
            AndroidNDKHelper.report("gallery: no picture to save at " + source);
            return null;
        }
        try {
            Files.createDirectories(folder);
        } catch (IOException failure) {
            AndroidNDKHelper.report("gallery: cannot create " + folder + ": " + reason(failure));
            return null;
        }
        Path whole;
        try {
            whole = wholeCopy(folder, source);
        } catch (IOException failure) {
            AndroidNDKHelper.report("gallery: cannot copy " + source + " into " + folder + ": "
                    + reason(failure));
            return null;
        }
        try {
            for (int number = 1; number <= MAX_NUMBER; ++number) {
                Path target = folder.resolve(photoName(number));
                try {
                    giveName(folder, whole, target);
                    return target;
                } catch (FileAlreadyExistsException taken) {
                    continue;
                } catch (IOException failure) {
                    AndroidNDKHelper.report("gallery: saving " + source + " as " + target
                            + " failed: " + reason(failure));
                    return null;
                }
            }
            AndroidNDKHelper.report("gallery: " + folder + " holds no free name");
            return null;
        } finally {
            deleteQuietly(whole);
        }
    }

    private static String photoName(int number) {
        return String.format(Locale.ROOT, "Quillmarr_%04d.png", number);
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

    /** The picture copied whole and synced under a hidden temporary name of its own in `folder`. */
    private static Path wholeCopy(Path folder, Path source) throws IOException {
        Path temporary = Files.createTempFile(folder, ".Quillmarr_", ".part");
        try (FileChannel channel = FileChannel.open(temporary, StandardOpenOption.WRITE);
                OutputStream out = Channels.newOutputStream(channel)) {
            Files.copy(source, out);
            out.flush();
            channel.force(true);
        } catch (IOException failure) {
            deleteQuietly(temporary);
            throw failure;
        }
        return temporary;
    }

    /**
     * A second name for the whole copy, made in one step that fails when the name is taken. A
     * file system without hard links gets a rename that refuses a name already taken.
     */
    private static void giveName(Path folder, Path whole, Path target) throws IOException {
        try {
            Files.createLink(target, whole);
        } catch (FileAlreadyExistsException taken) {
            throw taken;
        } catch (UnsupportedOperationException | FileSystemException noLinks) {
            Files.move(whole, target);
        }
        syncFolder(folder);
    }

    /** A new name is durable only once its folder is synced. */
    private static void syncFolder(Path folder) {
        try (FileChannel directory = FileChannel.open(folder, StandardOpenOption.READ)) {
            directory.force(true);
        } catch (IOException notSyncable) {
            // Some file systems refuse to sync a folder; the name is as durable as they make it.
        }
    }

    private static void deleteQuietly(Path file) {
        try {
            Files.deleteIfExists(file);
        } catch (IOException ignored) {
            // A hidden temporary file that cannot be removed harms nothing.
        }
    }
}
