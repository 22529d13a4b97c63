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
        if (Files.exists(folder) && !Files.isDirectory(folder)) {
            AndroidNDKHelper.report("gallery: cannot create " + folder + ": a file is in its place");
            return null;
        }
        try {
            Files.createDirectories(folder);
        } catch (IOException failure) {
            AndroidNDKHelper.report("gallery: cannot create " + folder + ": " + describe(failure));
            return null;
        }
        Path whole;
        try {
            whole = wholeCopy(source);
        } catch (IOException failure) {
            AndroidNDKHelper.report("gallery: cannot copy " + source + " into " + folder + ": "
                    + describe(failure));
            return null;
        }
        try {
            for (int number = 1; number <= MAX_NUMBER; ++number) {
                Path target = folder.resolve(String.format(Locale.ROOT, "Quillmarr_%04d.png", number));
                try {
                    giveName(whole, target);
                    return target;
                } catch (FileAlreadyExistsException taken) {
                    continue;
                } catch (IOException failure) {
                    AndroidNDKHelper.report("gallery: saving " + source + " as " + target
                            + " failed: " + describe(failure));
                    return null;
                }
            }
            AndroidNDKHelper.report("gallery: " + folder + " holds no free name");
            return null;
        } finally {
            deleteQuietly(whole);
        }
    }

    /** The picture copied whole and synced under a temporary name of its own in the gallery. */
    private Path wholeCopy(Path source) throws IOException {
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
    private void giveName(Path whole, Path target) throws IOException {
        try {
            Files.createLink(target, whole);
        } catch (FileAlreadyExistsException taken) {
            throw taken;
        } catch (UnsupportedOperationException | FileSystemException noLinks) {
            Files.move(whole, target);
        }
        syncFolder();
    }

    /** The new name is durable only once the folder is synced; a folder that cannot be is left. */
    private void syncFolder() {
        try (FileChannel directory = FileChannel.open(folder, StandardOpenOption.READ)) {
            directory.force(true);
        } catch (IOException notSyncable) {
            // Some file systems refuse to sync a folder; the name is then as durable as they make it.
        }
    }

    private static void deleteQuietly(Path file) {
        try {
            Files.deleteIfExists(file);
        } catch (IOException ignored) {
            // A temporary file that cannot be removed is hidden and harms nothing.
        }
    }

    /** What went wrong, in words: the exceptions of file operations often carry only the path. */
    static String describe(IOException failure) {
        if (failure instanceof AccessDeniedException) {
            return "permission denied";
        }
        if (failure instanceof NoSuchFileException) {
            return "no such file or folder";
        }
        if (failure instanceof FileAlreadyExistsException) {
            return "a file is in the way";
        }
        if (failure instanceof FileSystemException system && system.getReason() != null) {
            return system.getReason();
        }
        return failure.getMessage() != null ? failure.getMessage()
                                            : failure.getClass().getSimpleName();
    }
}
