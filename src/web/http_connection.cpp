#include "web/http_connection.h"

namespace quorvane::web {
namespace {

constexpr int kMethodNotAllowed = 405;

bool is_read_only_method(const std::string& method) {
    return method == "GET" || method == "HEAD";
}

}  // namespace

HttpConnection::HttpConnection(QTcpSocket* socket, const Router& router, const HttpLimits& limits,
                               QObject* parent)
    : QObject(parent), socket_(socket), router_(router), limits_(limits) {
    socket_->setParent(this);
    // Qt stops taking bytes from the kernel when this much waits unread: a client that sends
    // more than a head while its answer is pending grows nothing here.
    socket_->setReadBufferSize(static_cast<qint64>(limits_.max_head_bytes) + 1);
    request_wait_.setSingleShot(true);
    request_wait_.setInterval(limits_.request_wait_ms);
    stall_.setSingleShot(true);
    stall_.setInterval(limits_.stalled_write_ms);
    connect(&request_wait_, &QTimer::timeout, this, &HttpConnection::drop);
    connect(&stall_, &QTimer::timeout, this, &HttpConnection::drop);
    connect(socket_, &QTcpSocket::readyRead, this, &HttpConnection::read_more);
    connect(socket_, &QTcpSocket::bytesWritten, this, &HttpConnection::written);
    connect(socket_, &QTcpSocket::disconnected, this, &HttpConnection::finish);
    connect(socket_, &QTcpSocket::errorOccurred, this, &HttpConnection::drop);
    wait_for_request();
}

void HttpConnection::wait_for_request() {
    state_ = State::kReadingHead;
    request_wait_.start();
    if (!received_.empty() || socket_->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &HttpConnection::read_more);
}

void HttpConnection::read_more() {
    if (state_ == State::kStreaming || state_ == State::kClosing) {
        socket_->readAll();  // nothing more is asked of a stream or a closing connection
        return;
    }
    if (state_ != State::kReadingHead)
        return;  // the next request waits until this answer has left
    const std::size_t room =
        limits_.max_head_bytes + 1 - std::min(received_.size(), limits_.max_head_bytes + 1);
    const QByteArray bytes = socket_->read(static_cast<qint64>(room));
    received_.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    take_head();
}

void HttpConnection::take_head() {
    const HeadReading reading = read_request_head(received_, limits_.max_head_bytes);
    switch (reading.outcome) {
        case HeadReading::Outcome::kIncomplete:
            return;
        case HeadReading::Outcome::kRefused:
            answer_and_close(status_response(reading.refusal_status));
            return;
        case HeadReading::Outcome::kComplete:
            received_.erase(0, reading.head_bytes);
            request_wait_.stop();
            answer(reading.request);
            return;
    }
}

void HttpConnection::answer(const HttpRequest& request) {
    // Read-only: nothing the dashboard offers changes anything.
    if (!is_read_only_method(request.method)) {
        answer_and_close(status_response(kMethodNotAllowed));
        return;
    }
    const HttpResponse response = router_(request);
    const bool head_only = request.method == "HEAD";
    if (response.event_stream && !head_only) {
        state_ = State::kStreaming;
        queue(response_head(response, false) + response.body);
        return;
    }
    // A body the client sent would be read as the next request: such a connection ends here.
    close_after_answer_ = !request.keep_alive() || request.has_body() || response.event_stream;
    state_ = State::kAnswering;
    queue(response_head(response, !close_after_answer_));
    if (!head_only)
        queue(response.body);
    if (close_after_answer_) {
        state_ = State::kClosing;
        socket_->disconnectFromHost();
    }
}

void HttpConnection::answer_and_close(const HttpResponse& response) {
    request_wait_.stop();
    state_ = State::kClosing;
    queue(response_head(response, false) + response.body);
    socket_->disconnectFromHost();
}

void HttpConnection::send_event(const QByteArray& bytes) {
    if (state_ != State::kStreaming)
        return;
    if (static_cast<std::size_t>(socket_->bytesToWrite() + bytes.size()) >
        limits_.max_queued_bytes) {
        drop();
        return;
    }
    queue(bytes);
}

void HttpConnection::queue(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return;
    socket_->write(bytes);
    if (!stall_.isActive())
        stall_.start();
}

// The client took some bytes: the stall wait starts again, or ends when nothing waits.
void HttpConnection::written() {
    if (socket_->bytesToWrite() > 0) {
        stall_.start();
        return;
    }
    stall_.stop();
    if (state_ == State::kAnswering)
        wait_for_request();
}

void HttpConnection::drop() {
    if (state_ == State::kDone)
        return;
    socket_->abort();
    finish();
}

void HttpConnection::finish() {
    if (state_ == State::kDone)
        return;
    state_ = State::kDone;
    request_wait_.stop();
    stall_.stop();
    emit finished();
}

}  // namespace quorvane::web
