#include "app/data_folder_lock.h"

#include <QLockFile>
#include <QString>

#include "settings/data_folder.h"

namespace quorvane::app {

DataFolderLock::DataFolderLock(std::string data_folder) : data_folder_(std::move(data_folder)) {}

DataFolderLock::~DataFolderLock() = default;

DataFolderLock::Outcome DataFolderLock::take(int wait_ms) {
    if (!settings::create_folder_tree(data_folder_))
        return Outcome::kUnavailable;
    lock_ = std::make_unique<QLockFile>(QString::fromStdString(data_folder_) + QLatin1Char('/') +
                                        QLatin1String(kLockFileName.data(), kLockFileName.size()));
    // Only a holder that has ended on this machine makes a lock stale, never its age: one on
    // another machine sharing the folder may have been running for months.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(wait_ms))
        return Outcome::kTaken;
    return lock_->error() == QLockFile::LockFailedError ? Outcome::kHeldByAnother
                                                        : Outcome::kUnavailable;
}

std::string DataFolderLock::holder_text() const {
    qint64 pid = 0;
    QString host;
    QString program;
    if (lock_ == nullptr || !lock_->getLockInfo(&pid, &host, &program))
        return "a program that cannot be told";
    if (program.isEmpty())
        program = QStringLiteral("a program");
    return program.toStdString() + ", process " + std::to_string(pid) + " on host " +
           host.toStdString();
}

std::string folder_in_use_text(const DataFolderLock& lock) {
    return "Another Quorvane program is using the data folder " + lock.data_folder() + ": " +
           lock.holder_text() +
           ". Stop it first, or start this one with a data folder of its own (--data-dir DIR).";
}

}  // namespace quorvane::app
