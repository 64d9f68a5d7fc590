#include "link/host_lookup.h"

#include <utility>

namespace quorvane::link {

HostLookup::~HostLookup() {
    abort();
}

void HostLookup::start(const QString& name, Answer answer) {
    abort();
    answer_ = std::move(answer);
    id_ = QHostInfo::lookupHost(name, this, SLOT(answered(QHostInfo)));
}

void HostLookup::abort() {
    if (id_ >= 0)
        QHostInfo::abortHostLookup(id_);
    id_ = -1;
    answer_ = nullptr;
}

void HostLookup::answered(const QHostInfo& info) {
    // A lookup already running when it was aborted still answers: only the current one counts.
    if (info.lookupId() != id_)
        return;
    id_ = -1;
    const Answer answer = std::exchange(answer_, nullptr);
    answer(info);
}

}  // namespace quorvane::link
