#include "LoadOptions.h"

#include <cstdlib>
#include <stdexcept>

namespace qel
{
namespace load
{

const char* const kLoadUsage =
    "usage: qel-cimload [options] URL OPERATION TARGET\n"
    "  URL        http://USER:PASSWORD@HOST[:PORT]/NAMESPACE (port 5988 by default;\n"
    "             %XX escapes in user and password)\n"
    "  OPERATION  ei | ein CLASS            EnumerateInstances, EnumerateInstanceNames\n"
    "             gi PATH                   GetInstance\n"
    "             ai | ain | ri | rin PATH  Associators, AssociatorNames, References,\n"
    "                                       ReferenceNames\n"
    "  TARGET     a class name, or an object path: Class.Key=\"value\",...\n"
    "options:\n"
    "  --clients N          concurrent clients, each on its own connection (1)\n"
    "  --duration SECONDS   length of the measured run (10)\n"
    "  --requests N         a fixed number of requests instead, shared by the clients\n"
    "  --warmup N           requests per client before the measured run (1)\n"
    "  --new-connection     one connection per request (as wbemcli does), not kept alive\n"
    "  --pid PID            the server's process: report its CPU time per request\n"
    "  --timeout SECONDS    give up on an answer after this long (120)\n"
    "  --assoc-class NAME, --result-class NAME, --role NAME, --result-role NAME\n"
    "  --local-only, --shallow (no deep inheritance), --qualifiers, --class-origin\n"
    "  --property NAME      add NAME to the property list (repeat as needed)\n"
    "  --no-properties      send an empty property list\n"
    "  --save FILE          write the first measured answer's body to FILE\n"
    "  --json               print the figures as one JSON object\n";

namespace
{

[[noreturn]] void fail(const std::string& what)
{
    throw std::invalid_argument(what);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string percentDecoded(const std::string& text, const char* what)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%')
        {
            out += text[i];
            continue;
        }
        const int hi = i + 2 < text.size() ? hexDigit(text[i + 1]) : -1;
        const int lo = hi >= 0 ? hexDigit(text[i + 2]) : -1;
        if (lo < 0)
            fail(std::string("bad %-escape in the URL's ") + what);
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

unsigned long number(const std::string& text, const std::string& option, unsigned long max)
{
    char* end = nullptr;
    const unsigned long v =
        text.empty() || text[0] == '-' ? 0 : std::strtoul(text.c_str(), &end, 10);
    if (end == nullptr || *end != '\0' || v > max)
        fail(
            option + " needs a whole number up to " + std::to_string(max) + ", not \"" + text +
            "\"");
    return v;
}

double positiveSeconds(const std::string& text, const std::string& option)
{
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(v > 0) || v > 1e6)
        fail(option + " needs a positive number of seconds, not \"" + text + "\"");
    return v;
}

bool parseOperation(const std::string& word, LoadOperation& op)
{
    static const struct
    {
        const char* word;
        LoadOperation op;
    } kWords[] = {
        {"ei", LoadOperation::EnumerateInstances}, {"ein", LoadOperation::EnumerateInstanceNames},
        {"gi", LoadOperation::GetInstance},        {"ai", LoadOperation::Associators},
        {"ain", LoadOperation::AssociatorNames},   {"ri", LoadOperation::References},
        {"rin", LoadOperation::ReferenceNames},
    };
    for (const auto& w : kWords)
    {
        if (word == w.word)
        {
            op = w.op;
            return true;
        }
    }
    return false;
}

}  // namespace

ServerUrl parseServerUrl(const std::string& text)
{
    const std::string scheme = "http://";
    if (text.compare(0, scheme.size(), scheme) != 0)
        fail("the URL must start with http:// (got \"" + text + "\")");
    const size_t hostStart = scheme.size();
    const size_t slash = text.find('/', hostStart);
    if (slash == std::string::npos || slash + 1 >= text.size())
        fail("the URL names no namespace (http://USER:PASSWORD@HOST:PORT/NAMESPACE)");
    std::string authority = text.substr(hostStart, slash - hostStart);
    ServerUrl url;
    url.nameSpace = text.substr(slash + 1);
    // The password may itself contain '@': the host follows the last one.
    const size_t at = authority.rfind('@');
    if (at == std::string::npos)
        fail("the URL names no user (http://USER:PASSWORD@HOST...)");
    const std::string userInfo = authority.substr(0, at);
    authority.erase(0, at + 1);
    const size_t colon = userInfo.find(':');
    if (colon == std::string::npos)
        fail("the URL names no password (http://USER:PASSWORD@HOST...)");
    url.user = percentDecoded(userInfo.substr(0, colon), "user");
    url.password = percentDecoded(userInfo.substr(colon + 1), "password");
    if (url.user.empty())
        fail("the URL's user is empty");
    const size_t portColon = authority.rfind(':');
    if (portColon != std::string::npos && authority.find(']', portColon) == std::string::npos)
    {
        const std::string port = authority.substr(portColon + 1);
        url.port = static_cast<unsigned>(number(port, "the URL's port", 65535));
        if (url.port == 0)
            fail("the URL's port must not be 0");
        authority.erase(portColon);
    }
    if (authority.size() >= 2 && authority.front() == '[' && authority.back() == ']')
        authority = authority.substr(1, authority.size() - 2);
    if (authority.empty())
        fail("the URL names no host");
    url.host = authority;
    return url;
}

LoadOptions parseLoadOptions(const std::vector<std::string>& args)
{
    LoadOptions o;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string&
        {
            if (i + 1 >= args.size())
                fail(a + " needs a value");
            return args[++i];
        };
        if (a == "--clients")
        {
            o.clients = static_cast<unsigned>(number(value(), a, 1024));
            if (o.clients == 0)
                fail("--clients must be at least 1");
        }
        else if (a == "--duration")
            o.seconds = positiveSeconds(value(), a);
        else if (a == "--requests")
        {
            o.requests = number(value(), a, 1000000000);
            if (o.requests == 0)
                fail("--requests must be at least 1");
        }
        else if (a == "--warmup")
            o.warmup = static_cast<unsigned>(number(value(), a, 100000));
        else if (a == "--new-connection")
            o.newConnection = true;
        else if (a == "--pid")
        {
            o.serverPid = static_cast<long>(number(value(), a, 0x7fffffff));
            if (o.serverPid == 0)
                fail("--pid must name a process");
        }
        else if (a == "--timeout")
            o.timeoutSeconds = positiveSeconds(value(), a);
        else if (a == "--assoc-class")
            o.assocClass = value();
        else if (a == "--result-class")
            o.resultClass = value();
        else if (a == "--role")
            o.role = value();
        else if (a == "--result-role")
            o.resultRole = value();
        else if (a == "--local-only")
            o.localOnly = true;
        else if (a == "--shallow")
            o.deepInheritance = false;
        else if (a == "--qualifiers")
            o.includeQualifiers = true;
        else if (a == "--class-origin")
            o.includeClassOrigin = true;
        else if (a == "--property")
        {
            o.hasPropertyList = true;
            o.propertyList.push_back(value());
        }
        else if (a == "--no-properties")
            o.hasPropertyList = true;
        else if (a == "--save")
            o.saveFile = value();
        else if (a == "--json")
            o.json = true;
        else if (a.size() > 1 && a[0] == '-')
            fail("unknown option " + a);
        else
            positional.push_back(a);
    }
    if (positional.size() != 3)
        fail(
            "expected URL, OPERATION and TARGET, got " + std::to_string(positional.size()) +
            " arguments");
    o.url = parseServerUrl(positional[0]);
    if (!parseOperation(positional[1], o.operation))
        fail("unknown operation \"" + positional[1] + "\" (ei, ein, gi, ai, ain, ri, rin)");
    o.target = positional[2];
    if (o.target.empty())
        fail("the TARGET is empty");
    return o;
}

const char* operationName(LoadOperation operation)
{
    switch (operation)
    {
        case LoadOperation::EnumerateInstances:
            return "EnumerateInstances";
        case LoadOperation::EnumerateInstanceNames:
            return "EnumerateInstanceNames";
        case LoadOperation::GetInstance:
            return "GetInstance";
        case LoadOperation::Associators:
            return "Associators";
        case LoadOperation::AssociatorNames:
            return "AssociatorNames";
        case LoadOperation::References:
            return "References";
        case LoadOperation::ReferenceNames:
            return "ReferenceNames";
    }
    return "";
}

}  // namespace load
}  // namespace qel
