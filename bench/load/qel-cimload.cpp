// qel-cimload: repeats one CIM-XML request against a CIM server from several clients at
// once and reports requests per second, latency (p50, p99) and, given the server's process
// id, the server's CPU time per request. It speaks plain CIM-XML over HTTP and decodes
// nothing but the HTTP framing, so the same run can be made against any CIM server and
// the client's own cost stays small.
//
//   qel-cimload --clients 8 --duration 20 --pid "$(pidof qel-cimserver)"
//       "http://monitor:$MON@localhost:5988/root/qel" ei QEL_FCPort   (one command line)
#include "CimRequestText.h"
#include "HttpExchange.h"
#include "LoadOptions.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace qel::load;

namespace
{

using Clock = std::chrono::steady_clock;

// CPU seconds (user + system) the process has used so far, from /proc/<pid>/stat; negative
// when it cannot be read.
double processCpuSeconds(long pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat))
        return -1;
    // The command name may contain blanks and parentheses: the fields follow the last ')'.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Fields 3 (state) to 15 (stime): utime and stime are the 12th and 13th after ')'.
    for (int i = 3; i <= 15 && fields >> field; ++i)
    {
        if (i == 14)
            utime = std::stoull(field);
        else if (i == 15)
            stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ownCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Every client waits here until all have warmed up; the coordinator then starts the clock.
class StartGate
{
public:
    explicit StartGate(unsigned clients) : _waiting(clients) {}

    void ready()
    {
        std::unique_lock<std::mutex> lock(_mutex);
        --_waiting;
        _changed.notify_all();
        _changed.wait(lock, [&] { return _open; });
    }

    void waitForAll()
    {
        std::unique_lock<std::mutex> lock(_mutex);
        _changed.wait(lock, [&] { return _waiting == 0; });
    }

    void open()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _open = true;
        _changed.notify_all();
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    unsigned _waiting;
    bool _open = false;
};

struct ClientResult
{
    std::vector<double> latenciesMs;
    unsigned long long bytes = 0;
    size_t lastBytes = 0;
    unsigned long errors = 0;
    std::string firstError;
};

struct Run
{
    const LoadOptions& options;
    const std::string& request;
    StartGate gate;
    Clock::time_point deadline;
    std::atomic<long long> remaining{0};
    std::mutex saveMutex;
    bool saved = false;
};

// Why an answer does not count as a success; empty when it does.
std::string failureOf(const HttpAnswer& a)
{
    if (a.status != 200)
        return "HTTP " + std::to_string(a.status) + " " + a.reason +
               (a.cimError.empty() ? "" : " (CIMError: " + a.cimError + ")");
    if (!a.cimStatusCode.empty() && a.cimStatusCode != "0")
        return "CIMStatusCode " + a.cimStatusCode;
    // An ERROR element comes first in the method response: looking at the start is enough.
    const size_t head = std::min<size_t>(a.body.size(), 4096);
    const char* body = a.body.data();
    const char* error = static_cast<const char*>(memmem(body, head, "<ERROR", 6));
    if (error != nullptr)
    {
        const char* end = static_cast<const char*>(memchr(error, '>', head - (error - body)));
        return std::string(error, end ? end - error + 1 : std::min<size_t>(200, head));
    }
    if (a.body.empty())
        return "empty answer";
    return std::string();
}

void runClient(Run& run, ClientResult& result)
{
    const LoadOptions& o = run.options;
    HttpExchange connection(o.url.host, o.url.port, o.timeoutSeconds);
    HttpAnswer answer;
    auto once = [&](bool measured)
    {
        const Clock::time_point t0 = Clock::now();
        std::string failure;
        try
        {
            connection.exchange(run.request, answer);
            failure = failureOf(answer);
        }
        catch (const std::exception& e)
        {
            failure = e.what();
            connection.close();
        }
        if (o.newConnection)
            connection.close();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (!failure.empty())
        {
            if (result.errors++ == 0)
                result.firstError = failure;
            return;
        }
        if (!measured)
            return;
        result.latenciesMs.push_back(ms);
        result.bytes += answer.body.size();
        result.lastBytes = answer.body.size();
        if (!o.saveFile.empty())
        {
            std::lock_guard<std::mutex> lock(run.saveMutex);
            if (!run.saved)
            {
                std::ofstream(o.saveFile, std::ios::binary)
                    .write(answer.body.data(), static_cast<std::streamsize>(answer.body.size()));
                run.saved = true;
            }
        }
    };
    for (unsigned i = 0; i < o.warmup; ++i)
        once(false);
    run.gate.ready();
    if (o.requests != 0)
    {
        while (run.remaining.fetch_sub(1) > 0)
            once(true);
    }
    else
    {
        while (Clock::now() < run.deadline)
            once(true);
    }
}

double percentile(const std::vector<double>& sorted, double p)
{
    if (sorted.empty())
        return 0;
    // Nearest rank: the smallest value with at least p of the values at or below it.
    size_t rank = static_cast<size_t>(p * static_cast<double>(sorted.size()) + 0.999999);
    rank = std::max<size_t>(rank, 1);
    return sorted[std::min(rank, sorted.size()) - 1];
}

std::string jsonText(const std::string& s)
{
    std::string out = "\"";
    for (char c : s)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        if (static_cast<unsigned char>(c) < 0x20)
            out += ' ';
        else
            out += c;
    }
    return out + "\"";
}

int runLoad(const LoadOptions& o)
{
    const std::string request = httpRequest(o, requestBody(o));
    Run run{o, request, StartGate(o.clients), {}, {}, {}, false};
    run.remaining = static_cast<long long>(o.requests);

    std::vector<ClientResult> results(o.clients);
    std::vector<std::thread> clients;
    for (unsigned i = 0; i < o.clients; ++i)
        clients.emplace_back([&run, &results, i] { runClient(run, results[i]); });

    run.gate.waitForAll();
    const double serverCpu0 = o.serverPid ? processCpuSeconds(o.serverPid) : -1;
    const double ownCpu0 = ownCpuSeconds();
    const Clock::time_point start = Clock::now();
    run.deadline = start + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(o.seconds));
    run.gate.open();
    for (std::thread& t : clients)
        t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double serverCpu1 = o.serverPid ? processCpuSeconds(o.serverPid) : -1;
    const double ownCpu = ownCpuSeconds() - ownCpu0;

    std::vector<double> all;
    unsigned long long bytes = 0;
    size_t lastBytes = 0;
    unsigned long errors = 0;
    std::string firstError;
    for (const ClientResult& r : results)
    {
        all.insert(all.end(), r.latenciesMs.begin(), r.latenciesMs.end());
        bytes += r.bytes;
        lastBytes = std::max(lastBytes, r.lastBytes);
        if (r.errors != 0 && firstError.empty())
            firstError = r.firstError;
        errors += r.errors;
    }
    std::sort(all.begin(), all.end());
    const double n = static_cast<double>(all.size());
    double mean = 0;
    for (double v : all)
        mean += v;
    mean = all.empty() ? 0 : mean / n;
    const bool haveServerCpu = serverCpu0 >= 0 && serverCpu1 >= 0 && !all.empty();
    const double serverCpuMs = haveServerCpu ? (serverCpu1 - serverCpu0) * 1e3 / n : -1;
    const double clientCpuMs = all.empty() ? 0 : ownCpu * 1e3 / n;
    const double rps = n / seconds;

    if (o.json)
    {
        std::printf(
            "{\"operation\":\"%s\",\"target\":%s,\"clients\":%u,\"connection\":\"%s\","
            "\"requests\":%zu,\"errors\":%lu,\"seconds\":%.3f,\"requests_per_second\":%.2f,"
            "\"p50_ms\":%.3f,\"p99_ms\":%.3f,\"mean_ms\":%.3f,\"answer_bytes\":%zu,"
            "\"server_cpu_ms\":%.3f,\"client_cpu_ms\":%.3f,\"first_error\":%s}\n",
            operationName(o.operation), jsonText(o.target).c_str(), o.clients,
            o.newConnection ? "new" : "keep-alive", all.size(), errors, seconds, rps,
            percentile(all, 0.5), percentile(all, 0.99), mean, lastBytes, serverCpuMs, clientCpuMs,
            jsonText(firstError).c_str());
    }
    else
    {
        std::printf(
            "%s %s:%s, %u client%s, %s\n", operationName(o.operation), o.url.nameSpace.c_str(),
            o.target.c_str(), o.clients, o.clients == 1 ? "" : "s",
            o.newConnection ? "a new connection per request" : "kept-alive connections");
        std::printf(
            "%zu requests in %.2f s: %.2f requests/s; latency p50 %.3f ms, p99 %.3f ms, "
            "mean %.3f ms; answer %zu bytes (%llu in all)\n",
            all.size(), seconds, rps, percentile(all, 0.5), percentile(all, 0.99), mean, lastBytes,
            bytes);
        if (haveServerCpu)
            std::printf("server CPU %.3f ms per request (pid %ld)\n", serverCpuMs, o.serverPid);
        else if (o.serverPid && !all.empty())
            std::printf("server CPU unknown: /proc/%ld/stat unreadable\n", o.serverPid);
        std::printf("client CPU %.3f ms per request\n", clientCpuMs);
        if (errors != 0)
            std::printf("%lu failed requests; the first: %s\n", errors, firstError.c_str());
    }
    return errors == 0 && !all.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h"))
    {
        std::fputs(kLoadUsage, stdout);
        return 0;
    }
    try
    {
        return runLoad(parseLoadOptions(args));
    }
    catch (const std::invalid_argument& e)
    {
        std::fprintf(stderr, "qel-cimload: %s\n%s", e.what(), kLoadUsage);
        return 2;
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "qel-cimload: %s\n", e.what());
        return 2;
    }
}
