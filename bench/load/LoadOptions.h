// The command line of qel-cimload: the server's URL with its credentials, the request to
// repeat, and how to drive it (clients, duration or count, connections).
#ifndef QEL_BENCH_LOAD_LOADOPTIONS_H
#define QEL_BENCH_LOAD_LOADOPTIONS_H

#include <string>
#include <vector>

namespace qel
{
namespace load
{

// The operations the generator repeats, named as wbemcli names its commands.
enum class LoadOperation
{
    EnumerateInstances,      // ei CLASS
    EnumerateInstanceNames,  // ein CLASS
    GetInstance,             // gi PATH
    Associators,             // ai PATH
    AssociatorNames,         // ain PATH
    References,              // ri PATH
    ReferenceNames,          // rin PATH
};

// http://USER:PASSWORD@HOST[:PORT]/NAMESPACE, user and password percent-decoded.
struct ServerUrl
{
    std::string host;
    unsigned port = 5988;
    std::string user;
    std::string password;
    std::string nameSpace;
};

struct LoadOptions
{
    ServerUrl url;
    LoadOperation operation = LoadOperation::EnumerateInstances;
    // A class name, or an object path as text (`Class.Key="value",...`).
    std::string target;

    // Intrinsic parameters; absent names are not sent.
    std::string assocClass;
    std::string resultClass;
    std::string role;
    std::string resultRole;
    bool localOnly = false;
    bool deepInheritance = true;
    bool includeQualifiers = false;
    bool includeClassOrigin = false;
    bool hasPropertyList = false;
    std::vector<std::string> propertyList;

    unsigned clients = 1;
    double seconds = 10;  // used when requests == 0
    unsigned long requests = 0;
    unsigned warmup = 1;  // requests per client before the measured run
    bool newConnection = false;
    double timeoutSeconds = 120;
    long serverPid = 0;  // 0: no server CPU figures
    bool json = false;
    std::string saveFile;  // the first measured answer's body goes here
};

// Throws std::invalid_argument with a message that names what is wrong.
ServerUrl parseServerUrl(const std::string& text);
LoadOptions parseLoadOptions(const std::vector<std::string>& args);

// "EnumerateInstances", ...: the CIMMethod header and IMETHODCALL NAME.
const char* operationName(LoadOperation operation);

extern const char* const kLoadUsage;

}  // namespace load
}  // namespace qel

#endif
