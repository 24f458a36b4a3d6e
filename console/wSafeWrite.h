// The safe write: a file given its whole new content so that every step
// leaves the old file or the whole new one, through a fresh file renamed
// over the old one, or in place where a fresh file cannot stand in for it,
// the file keeping its owner, group, attributes and mode.
#pragma once

#include <string>
#include <string_view>

// How WriteFileSafely takes the name it is given.
enum class TSaveName {
  // A symbolic link is written through: the file it names is written in
  // its own directory and the link stays.
  FollowLinks,
  // The name is taken as it is: a link under it is refused, and one that
  // appears while the file is written is replaced, never written through.
  AsGiven,
};

// Writes Bytes as the whole new content of FileName. Only a regular file
// (or, following links, a link to one) that this process may write, or a
// name where nothing is, is written; a directory, a FIFO (never opened), a
// socket or a device node under the name is left as it is, and the result
// is false. The bytes go into a fresh file in the same directory, on the
// disk before it is renamed over the old one; the new file takes the old
// one's owner and group, then, after its last byte, its extended attributes
// and its mode (set-id bits included); a new file has mode 0666 less the
// umask. While it is written the fresh file is a scratch file
// (wScratchFiles), so a signal that ends the program removes it.
// Where a fresh file cannot stand in for the old one, the file itself is
// written in place: a file with more than one hard link (every name shows
// the new content), a file in a directory that takes no new file or
// refuses the rename (a read-only directory, another user's file in a
// sticky directory), a file whose owner or group cannot be given to a new
// file (another user's writable file; a group the saver is not in), and a
// file with an extended attribute a new file cannot be given (not
// permitted, not supported), which so keeps its owner, group, attributes
// and mode (set-id bits set again where the saver may: its owner, or
// root, on every way out once the file has changed). In place, the file is
// opened without following a link (for writing only, where reading is not
// allowed) and only while it is still the same regular file (device and
// inode), locked (flock) against another save of it until it is on the
// disk, and looked at again once locked; a save that finds it locked waits
// about 2 seconds for it, then fails with nothing changed. No byte changes
// before room for the whole new content is sure, and the old content is
// never read: where the file system can clone into the file (btrfs, XFS
// with reflink, an overlay over one of them), the new content is written
// whole into a scratch file beside it, padded with zeros to whole blocks,
// cloned over the file's start (FICLONERANGE) and the file cut to its
// length; where it cannot (EOPNOTSUPP, EXDEV, EINVAL: ext4, tmpfs, a btrfs
// file marked No_COW), room is reserved (fallocate, the file's length
// kept; what a reservation that fails took is given back) and the new
// bytes written over the old ones from the start, the file cut to their
// length after them. Where no scratch file can be made beside the file (a
// read-only directory) the reservation is taken, but on btrfs, where room
// the file has is no room for its new content: there the save is refused.
// A full disk so fails the save with the file as it was, as does any other
// failed clone. No signal acts between the first call that may change the
// file and its mode put back. Only where the file system can neither clone
// nor reserve room (a copy-on-write file system without clones), or a
// crash or SIGKILL between the write and the cut, can the file be left
// part new and part old. False when anything fails (a full disk, a failed
// fsync or close, a file-size limit: the write fails with EFBIG; memory
// that cannot be had); through a fresh file the old one is then untouched
// and nothing is left; in place, bytes that would pass the file-size limit
// are refused before anything is written. The fresh file of a replace has
// exactly the old file's extended attributes (its access ACL among them:
// what the directory's default ACL gave it is taken away), but for a
// security label the system gives every new file.
bool WriteFileSafely(const std::string& FileName, std::string_view Bytes,
                     TSaveName How = TSaveName::FollowLinks);

