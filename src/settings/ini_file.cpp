/*
 * Answers key look-ups from a parsed copy of the file and writes changed keys back by replacing
 * the file as a whole. Reads and writes both start with refresh(), which compares the file's stamp
 * with the remembered one and parses again when it differs or cannot be relied on. A deferred
 * write changes document_ at once and is also listed in pending_, so that a reload can put it back
 * over the new content. When a save fails, the listed writes move to kept_unsaved_, which reads
 * consult before the document.
 */
#include "settings/ini_file.h"

#include "common/text.h"
#include "settings/safe_entry.h"

namespace quorvane::settings {

IniFile::IniFile(std::string path, FileStore& store) : path_(std::move(path)), store_(store) {}

std::optional<std::string> IniFile::read(std::string_view section, std::string_view key) {
    refresh();
    // A value whose save failed hides what the file holds for that key, until write() is called
    // for the same key and takes the entry out.
    if (!kept_unsaved_.empty()) {
        if (const auto kept = kept_unsaved_.find(slot_of(section, key));
            kept != kept_unsaved_.end())
            return std::string(profile_value(kept->second));
    }
    const auto raw = document_.raw_value(section, key);
    if (!raw)
        return std::nullopt;
    return std::string(profile_value(*raw));
}

WriteResult IniFile::write(std::string_view section, std::string_view key, std::string_view value,
                           Saving saving) {
    if (refusal_of(key, value))
        return WriteResult::kRefused;
    if (!kept_unsaved_.empty())
        kept_unsaved_.erase(slot_of(section, key));
    refresh();
    if (unreadable_) {
        last_failure_ = "the file cannot be read";
        return WriteResult::kNotSaved;
    }
    if (!document_.set(section, key, value))
        return WriteResult::kUnchanged;
    if (deferred_ || saving == Saving::kLater) {
        remember_pending(section, key, value);
        return WriteResult::kKeptForLater;
    }
    // save() serializes the whole document, so writes still pending go out with this one. If it
    // fails, they move to kept_unsaved_, but this change was never listed in pending_ and is lost.
    return save() ? WriteResult::kSaved : WriteResult::kNotSaved;
}

void IniFile::set_deferred_saving(bool deferred) {
    deferred_ = deferred;
    if (!deferred_)
        (void)flush();
}

bool IniFile::flush() {
    if (pending_.empty())
        return true;
    look_at_disk();  // keeps what others saved meanwhile (a deferred job looks only here)
    if (unreadable_) {
        last_failure_ = "the file cannot be read";
        keep_unsaved();
        return false;
    }
    return save();
}

void IniFile::refresh() {
    // A deferred job (a replay) owns the file until it flushes: no look at the disk per read.
    if (deferred_ && loaded_ && !unreadable_)
        return;
    look_at_disk();
}

void IniFile::look_at_disk() {
    // Pending changes live in document_ too: while the file is as it was read, it is current.
    const FileStamp now = store_.stamp_of(path_);
    // An equal stamp is proof only when it is trusted; otherwise load() runs and compares the
    // bytes. A file that is still missing has no bytes to compare.
    if (loaded_ && now == stamp_ && (stamp_trusted_ || !now.exists))
        return;
    load(now);
}

void IniFile::load(const FileStamp& stamp) {
    // Taken before the bytes are read, so a change made during the read does not count as older
    // than it.
    const FileTime read_at = store_.now();
    std::optional<std::string> bytes;
    if (stamp.exists)
        bytes = store_.read(path_);
    const bool same_as_before =
        loaded_ && bytes && stamp == stamp_ && !stamp_trusted_ && *bytes == unverified_bytes_;
    // With identical bytes document_ stays, pending changes included, and only the trust in the
    // stamp is worked out anew.
    if (!same_as_before) {
        document_ = IniDocument::parse(bytes ? *bytes : std::string_view());
        // The fresh parse holds only what is on disk. Our pending value wins for its own key, and
        // what others changed under other keys survives.
        reapply_pending();
    }
    loaded_ = true;
    stamp_ = stamp;
    unreadable_ = stamp.exists && !bytes;
    // An unreadable file is tried again at the next read.
    stamp_trusted_ = !stamp.exists || (bytes && later_change_shows(stamp.modified, read_at));
    if (stamp_trusted_ || !bytes) {
        unverified_bytes_.clear();
    } else {
        unverified_bytes_ = std::move(*bytes);
    }
}

void IniFile::reapply_pending() {
    for (const PendingWrite& write : pending_)
        document_.set(write.section, write.key, write.value);
}

// Upper case makes "Options" and "OPTIONS" one slot. The newline cannot occur in a key that
// write() accepted, so it marks where the key begins.
std::string IniFile::slot_of(std::string_view section, std::string_view key) {
    std::string slot = to_upper_ascii(section);
    slot.push_back('\n');
    slot.append(to_upper_ascii(key));
    return slot;
}

void IniFile::remember_pending(std::string_view section, std::string_view key,
                               std::string_view value) {
    // The index is the place the entry will get if it is new. Writing A, B, then A again gives A
    // index 0 and B index 1, and the third write only replaces the value at 0.
    const auto [it, added] = pending_slot_.emplace(slot_of(section, key), pending_.size());
    if (added) {
        pending_.push_back({std::string(section), std::string(key), std::string(value)});
    } else {
        pending_[it->second].value = value;
    }
}

bool IniFile::save() {
    const Result<FileStamp> saved = store_.replace(path_, document_.serialize());
    if (!saved.ok()) {
        last_failure_ = saved.failure();
        keep_unsaved();
        return false;
    }
    last_failure_.clear();
    // The stamp of the file just written; without it the next look would take our own save for a
    // foreign change and parse it again.
    stamp_ = *saved;
    stamp_trusted_ = true;
    unreadable_ = false;
    unverified_bytes_.clear();
    pending_.clear();
    pending_slot_.clear();
    return true;
}

void IniFile::keep_unsaved() {
    for (const PendingWrite& write : pending_)
        kept_unsaved_[slot_of(write.section, write.key)] = write.value;
    forget_unsaved();
}

void IniFile::forget_unsaved() {
    // A failed write is not kept: the next read shows the file as it is on disk.
    pending_.clear();
    pending_slot_.clear();
    // Makes refresh() look at the disk even while saving is deferred. kept_unsaved_ is left alone,
    // so values from an earlier failed save still answer reads.
    loaded_ = false;
    unverified_bytes_.clear();
}

}  // namespace quorvane::settings
