// Two ends of a connection flood, for tests that must run the HTTP service in
// a process of its own (under a small open-file limit) and measure it.
//
//   http_flood_peer serve [--idle-ms N]
//     Runs the HTTP service; every request is answered {"status":"ok"}.
//     Prints "ready port=<port> nofile=<soft>/<hard>" once listening; the
//     line "cpu" on standard input prints "cpu <microseconds>" (user and system
//     time of the process so far). Ends when standard input closes. Logs go
//     to standard error.
//
//   http_flood_peer flood --port P --from A[,B...] --per-address N --seconds S
//     Keeps N connections to 127.0.0.1:P open from each source address, each
//     holding half a request head, and reopens those the service closed once
//     a second, until S seconds passed or standard input closes. Prints
//     "flooding" at the start and
//     "done opened=<connects> closed=<closed by the service>" at the end.
#include "infrastructure/http/http_reply.h"
#include "infrastructure/http/http_server.h"
#include "platform/json.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

void printLine(const std::string &line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string option(const QStringList &arguments, const QString &name, const QString &fallback = {})
{
    const qsizetype at = arguments.indexOf(name);
    return (at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : fallback).toStdString();
}

long long cpuMicroseconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL + usage.ru_utime.tv_usec +
           usage.ru_stime.tv_usec;
}

int serve(QCoreApplication &app, const QStringList &arguments)
{
    HttpServer server(
        [](std::shared_ptr<HttpRequest>, std::shared_ptr<HttpReply> reply) -> QCoro::Task<void> {
            reply->sendJson(Json{{"status", "ok"}});
            co_return;
        });
    if (const int idle = std::stoi(option(arguments, u"--idle-ms"_s, u"0"_s)); idle > 0)
        server.setIdleTimeout(std::chrono::milliseconds(idle));
    server.listen();
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    printLine("ready port=" + std::to_string(server.port()) +
              " nofile=" + std::to_string(limit.rlim_cur) + "/" + std::to_string(limit.rlim_max));

    std::string pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        pending.append(buffer, size_t(count));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            if (pending.substr(0, end) == "cpu")
                printLine("cpu " + std::to_string(cpuMicroseconds()));
            pending.erase(0, end + 1);
        }
    });
    return app.exec();
}

struct FloodConnection
{
    int fd;
    size_t source;
    bool sent;
};

int flood(const QStringList &arguments)
{
    // As many descriptors as this process may have.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    const auto port = quint16(std::stoi(option(arguments, u"--port"_s)));
    const int perAddress = std::stoi(option(arguments, u"--per-address"_s));
    const auto seconds = std::chrono::seconds(std::stoi(option(arguments, u"--seconds"_s)));
    std::vector<in_addr> sources;
    for (const QString &text : QString::fromStdString(option(arguments, u"--from"_s)).split(u',')) {
        in_addr address{};
        if (::inet_pton(AF_INET, text.toLatin1().constData(), &address) != 1)
            return 2;
        sources.push_back(address);
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    const char halfHead[] = "GET /hello HTTP/1.1\r\nHost: flood\r\nX-Pad: ";
    std::vector<FloodConnection> connections;
    std::vector<int> openFrom(sources.size(), 0);
    long long opened = 0;
    long long closed = 0;
    const auto close = [&](FloodConnection &connection) {
        ::close(connection.fd);
        connection.fd = -1;
        --openFrom[connection.source];
    };

    printLine("flooding");
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + seconds;
    auto nextSweep = Clock::now();
    while (Clock::now() < deadline) {
        if (Clock::now() >= nextSweep) {
            nextSweep += std::chrono::seconds(1);
            for (size_t source = 0; source < sources.size(); ++source) {
                while (openFrom[source] < perAddress) {
                    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
                    if (fd < 0)
                        break;
                    sockaddr_in from{};
                    from.sin_family = AF_INET;
                    from.sin_addr = sources[source];
                    if (::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0 ||
                        (::connect(fd, reinterpret_cast<sockaddr *>(&target), sizeof target) != 0 &&
                         errno != EINPROGRESS)) {
                        ::close(fd);
                        break;
                    }
                    connections.push_back({fd, source, false});
                    ++openFrom[source];
                    ++opened;
                }
            }
        }
        std::vector<pollfd> polls;
        polls.reserve(connections.size() + 1);
        for (const auto &connection : connections)
            polls.push_back({connection.fd, short(connection.sent ? POLLIN : POLLOUT), 0});
        polls.push_back({STDIN_FILENO, POLLIN, 0});
        ::poll(polls.data(), nfds_t(polls.size()), 50);
        if (polls.back().revents != 0) {
            char ignored[64];
            if (::read(STDIN_FILENO, ignored, sizeof ignored) <= 0)
                break;
        }
        polls.pop_back();
        for (size_t i = 0; i < polls.size(); ++i) {
            auto &connection = connections[i];
            const short events = polls[i].revents;
            if (events == 0)
                continue;
            if (!connection.sent) {
                int error = 0;
                socklen_t length = sizeof error;
                ::getsockopt(connection.fd, SOL_SOCKET, SO_ERROR, &error, &length);
                if (error == 0 && (events & POLLOUT) &&
                    ::send(connection.fd, halfHead, sizeof halfHead - 1, MSG_NOSIGNAL) > 0) {
                    connection.sent = true;
                } else {
                    ++closed;
                    close(connection);
                }
                continue;
            }
            char buffer[512];
            const ssize_t count = ::recv(connection.fd, buffer, sizeof buffer, 0);
            if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) {
                ++closed;
                close(connection);
            }
        }
        std::erase_if(connections, [](const FloodConnection &c) { return c.fd < 0; });
    }
    for (auto &connection : connections)
        ::close(connection.fd);
    printLine("done opened=" + std::to_string(opened) + " closed=" + std::to_string(closed));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() > 1 && arguments[1] == u"serve"_s)
        return serve(app, arguments);
    if (arguments.size() > 1 && arguments[1] == u"flood"_s)
        return flood(arguments);
    std::fputs("usage: http_flood_peer serve|flood ...\n", stderr);
    return 2;
}
