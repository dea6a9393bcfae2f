// wbemcli as the end-to-end tests drive it, and readers for what it prints.
#ifndef QEL_TESTS_E2E_WBEMCLI_H
#define QEL_TESTS_E2E_WBEMCLI_H

#include "ServerProcess.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace e2e
{

// One object as wbemcli prints it with -nl: its path from the class name on (the
// host and namespace before it cut off) and its properties, values as printed.
struct PrintedObject
{
    std::string host;  // as printed before the namespace
    std::string path;  // e.g. QEL_SFP.CreationClassName="QEL_SFP",Tag="..."
    std::map<std::string, std::string> properties;

    // The printed value ("" for a null value), or "<absent>" when not printed at all.
    std::string operator[](const std::string& property) const;
};

// What one call of wbemcli answered.
struct WbemcliAnswer
{
    CommandResult result;

    // Every object of the standard output, in order (the -nl layout; without -nl only paths).
    std::vector<PrintedObject> objects() const;
    // The paths alone, in order.
    std::vector<std::string> paths() const;
    // The CIM error as "CIM_ERR_NAME: description", or "" when wbemcli reported none.
    std::string error() const;
    bool ok() const { return result.exitCode == 0 && error().empty(); }
};

class Wbemcli
{
public:
    explicit Wbemcli(const ServerProcess& server) : _server(server) {}
    // Over HTTPS, with these connection options of wbemcli's (e.g. -cacert FILE).
    Wbemcli(const ServerProcess& server, std::vector<std::string> tlsOptions)
        : _server(server), _https(true), _tlsOptions(std::move(tlsOptions))
    {
    }

    // "http://user:password@127.0.0.1:port/<namespace>:" + object, the form wbemcli takes
    // (https://...@localhost:port/... over HTTPS).
    std::string
    at(const std::string& user, const std::string& object,
       const std::string& nameSpace = "root/qel") const;
    // Runs wbemcli with these arguments.
    WbemcliAnswer operator()(std::vector<std::string> args) const;
    // Runs `wbemcli <op> [options...] -nl <user's url of object>`.
    WbemcliAnswer
    as(const std::string& user, const std::string& op, const std::string& object,
       const std::vector<std::string>& options = {},
       const std::string& nameSpace = "root/qel") const;
    // Runs `wbemcli cm <user's url of object> <method>`.
    WbemcliAnswer
    call(const std::string& user, const std::string& object, const std::string& method) const;

private:
    const ServerProcess& _server;
    bool _https = false;
    std::vector<std::string> _tlsOptions;  // go right after the operation
};

// Object paths in the form wbemcli takes on its command line.
std::string portPath(
    const std::string& deviceId, const std::string& systemName,
    const std::string& className = "QEL_FCPort");
std::string sfpPath(const std::string& tag);
std::string statsPath(const std::string& instanceId);
// An association path: wbemcli writes a reference key as Role=Class.keys.
std::string
sfpLinkPath(const std::string& tag, const std::string& deviceId, const std::string& systemName);
std::string statsLinkPath(const std::string& deviceId, const std::string& systemName);

// One server and one wbemcli for a whole suite, since a server takes a while to start.
// Suite is the deriving test class, so that every suite has its own pair.
template <class Suite>
class SharedServerSuite : public ::testing::Test
{
protected:
    static void startServer(
        const std::map<std::string, std::string>& users,
        const std::vector<std::string>& extraArgs = {})
    {
        server = new ServerProcess(users, extraArgs);
        cli = new Wbemcli(*server);
    }
    static void TearDownTestSuite()
    {
        delete cli;
        delete server;
        cli = nullptr;
        server = nullptr;
    }
    static inline ServerProcess* server = nullptr;
    static inline Wbemcli* cli = nullptr;
};

// The part of the server log written after `mark` (a size of log() taken before).
std::string logSince(const ServerProcess& server, size_t mark);

}  // namespace e2e

#endif
