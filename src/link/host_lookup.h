// One name lookup at a time whose answer goes to a function; a new lookup, abort() or the
// object's end drops the answer of the one before.
#pragma once

#include <QHostInfo>
#include <QObject>
#include <QString>

#include <functional>

namespace quorvane::link {

// The answer comes through a slot named the old way: Qt 6.4 leaks the functor of a lookup that
// is aborted or outlives its receiver.
class HostLookup : public QObject {
    Q_OBJECT

  public:
    using Answer = std::function<void(const QHostInfo&)>;

    HostLookup() = default;
    ~HostLookup() override;

    void start(const QString& name, Answer answer);
    void abort();
    bool pending() const { return id_ >= 0; }
    // Qt's id of the lookup in progress; -1 when none is.
    int lookup_id() const { return id_; }

  private slots:
    void answered(const QHostInfo& info);

  private:
    int id_ = -1;
    Answer answer_;
};

}  // namespace quorvane::link
