// The load generator's parts: its command line, the request it builds (read back with the
// server's own decoder) and its HTTP answer reader.
#include <CimRequestText.h>
#include <HttpExchange.h>
#include <LoadOptions.h>

#include <Server/xml/RequestCodec.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace qel::load;
using qel::cimxml::Operation;
using qel::cimxml::Param;

namespace
{

const char* kPortPath = "QEL_FCPort.CreationClassName=\"QEL_FCPort\",DeviceID=\"20110002AC00A001\","
                        "SystemCreationClassName=\"QEL_NodeSystem\",SystemName=\"DEMO01-N0\"";

std::string errorOf(const std::vector<std::string>& args)
{
    try
    {
        parseLoadOptions(args);
    }
    catch (const std::invalid_argument& e)
    {
        return e.what();
    }
    return "";
}

TEST(LoadUrl, PartsAndDefaults)
{
    struct Case
    {
        const char* url;
        const char* host;
        unsigned port;
        const char* user;
        const char* password;
        const char* nameSpace;
    } cases[] = {
        {"http://monitor:pw@localhost:5990/root/qel", "localhost", 5990, "monitor", "pw",
         "root/qel"},
        {"http://monitor:pw@localhost/root/qel", "localhost", 5988, "monitor", "pw", "root/qel"},
        // The password may hold '@' and ':'; %XX escapes are decoded.
        {"http://op%3Ax:a@b:c%25@127.0.0.1:1/root", "127.0.0.1", 1, "op:x", "a@b:c%", "root"},
        {"http://u:@[::1]:65535/root/qel", "::1", 65535, "u", "", "root/qel"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        const ServerUrl u = parseServerUrl(c.url);
        EXPECT_EQ(u.host, c.host);
        EXPECT_EQ(u.port, c.port);
        EXPECT_EQ(u.user, c.user);
        EXPECT_EQ(u.password, c.password);
        EXPECT_EQ(u.nameSpace, c.nameSpace);
    }
}

TEST(LoadUrl, RejectedWithTheReason)
{
    const struct
    {
        const char* url;
        const char* reason;
    } cases[] = {
        {"https://u:p@h/root", "must start with http://"},
        {"http://u:p@h", "names no namespace"},
        {"http://u:p@h/", "names no namespace"},
        {"http://h:5988/root", "names no user"},
        {"http://u@h/root", "names no password"},
        {"http://:p@h/root", "user is empty"},
        {"http://u:p@h:65536/root", "port needs a whole number up to 65535"},
        {"http://u:p@h:0/root", "port must not be 0"},
        {"http://u:p@h:x/root", "port needs a whole number"},
        {"http://u:p%4@h/root", "bad %-escape in the URL's password"},
        {"http://u:p@:5988/root", "names no host"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        try
        {
            parseServerUrl(c.url);
            ADD_FAILURE() << "accepted";
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST(LoadOptionsTest, RunSettings)
{
    const LoadOptions o = parseLoadOptions(
        {"--clients", "8", "--requests", "50", "--warmup", "0", "--new-connection", "--pid", "42",
         "http://u:p@h/root/qel", "gi", kPortPath});
    EXPECT_EQ(o.clients, 8u);
    EXPECT_EQ(o.requests, 50u);
    EXPECT_EQ(o.warmup, 0u);
    EXPECT_TRUE(o.newConnection);
    EXPECT_EQ(o.serverPid, 42);
    EXPECT_EQ(o.operation, LoadOperation::GetInstance);
    EXPECT_EQ(o.target, kPortPath);

    EXPECT_EQ(parseLoadOptions({"--clients", "1024", "http://u:p@h/r", "ei", "C"}).clients, 1024u);
    const struct
    {
        std::vector<std::string> args;
        const char* reason;
    } bad[] = {
        {{"--clients", "0", "http://u:p@h/r", "ei", "C"}, "--clients must be at least 1"},
        {{"--clients", "1025", "http://u:p@h/r", "ei", "C"}, "up to 1024"},
        {{"--requests", "-1", "http://u:p@h/r", "ei", "C"}, "--requests needs a whole number"},
        {{"--duration", "0", "http://u:p@h/r", "ei", "C"}, "positive number of seconds"},
        {{"--clients"}, "--clients needs a value"},
        {{"--fast", "http://u:p@h/r", "ei", "C"}, "unknown option --fast"},
        {{"http://u:p@h/r", "ei"}, "got 2 arguments"},
        {{"http://u:p@h/r", "gc", "C"}, "unknown operation \"gc\""},
    };
    for (const auto& c : bad)
    {
        SCOPED_TRACE(c.reason);
        EXPECT_NE(errorOf(c.args).find(c.reason), std::string::npos) << errorOf(c.args);
    }
}

// What the server's decoder reads from the request the generator sends.
qel::cimxml::CimRequest decoded(const std::vector<std::string>& args)
{
    const LoadOptions o = parseLoadOptions(args);
    const std::string body = requestBody(o);
    const qel::cimxml::DecodedRequest d = qel::cimxml::decodeRequest(body.data(), body.size());
    EXPECT_FALSE(d.failed) << body;
    return d.request;
}

TEST(LoadRequest, EachOperationDecodesAsSent)
{
    const std::string url = "http://u:p@h/root/qel";
    {
        const auto r = decoded({"--class-origin", url, "ei", "QEL_FCPort"});
        EXPECT_EQ(r.operation, Operation::EnumerateInstances);
        EXPECT_EQ(r.nameSpace.getString(), "root/qel");
        EXPECT_EQ(r.className.getString(), "QEL_FCPort");
        EXPECT_TRUE(r.deepInheritance);
        EXPECT_FALSE(r.localOnly);
        EXPECT_FALSE(r.includeQualifiers);
        EXPECT_TRUE(r.includeClassOrigin);
        EXPECT_TRUE(r.propertyList.isNull());
    }
    {
        const auto r = decoded({url, "ein", "QEL_SFP"});
        EXPECT_EQ(r.operation, Operation::EnumerateInstanceNames);
        EXPECT_EQ(r.className.getString(), "QEL_SFP");
    }
    {
        const auto r =
            decoded({"--property", "DeviceID", "--property", "Speed", url, "gi", kPortPath});
        EXPECT_EQ(r.operation, Operation::GetInstance);
        EXPECT_EQ(r.objectName.getKeyBindings().size(), 4u);
        EXPECT_EQ(r.objectName.toString(), Pegasus::CIMObjectPath(kPortPath).toString());
        ASSERT_EQ(r.propertyList.size(), 2u);
        EXPECT_EQ(r.propertyList[1].getString(), "Speed");
    }
    {
        const auto r = decoded({"--no-properties", url, "gi", kPortPath});
        EXPECT_FALSE(r.propertyList.isNull());
        EXPECT_EQ(r.propertyList.size(), 0u);
    }
    {
        const auto r = decoded(
            {"--assoc-class", "QEL_FCPortSFP", "--role", "Antecedent", "--result-role", "Dependent",
             "--qualifiers", url, "ai", kPortPath});
        EXPECT_EQ(r.operation, Operation::Associators);
        EXPECT_EQ(r.assocClass.getString(), "QEL_FCPortSFP");
        EXPECT_EQ(r.role, "Antecedent");
        EXPECT_EQ(r.resultRole, "Dependent");
        EXPECT_TRUE(r.includeQualifiers);
        EXPECT_TRUE(r.resultClass.isNull());
    }
    {
        const auto r = decoded({url, "ain", "QEL_FCPort"});
        EXPECT_EQ(r.operation, Operation::AssociatorNames);
        EXPECT_EQ(r.objectName.getKeyBindings().size(), 0u);
    }
    {
        const auto r = decoded({"--result-class", "QEL_FCPortSFP", url, "ri", kPortPath});
        EXPECT_EQ(r.operation, Operation::References);
        EXPECT_EQ(r.resultClass.getString(), "QEL_FCPortSFP");
        EXPECT_FALSE(r.has(Param::AssocClass));
    }
    {
        const auto r = decoded({url, "rin", kPortPath});
        EXPECT_EQ(r.operation, Operation::ReferenceNames);
        EXPECT_FALSE(r.has(Param::IncludeQualifiers));
    }
}

TEST(LoadRequest, TargetsThatDoNotFit)
{
    const struct
    {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"http://u:p@h/root/qel", "gi", "QEL_FCPort"}, "must be an instance path with keys"},
        {{"http://u:p@h/root/qel", "ei", "QEL-FCPort"}, "not a legal CIM class name"},
        {{"http://u:p@h/root/qel", "ai", "X.k=\"unterminated"}, "not an object path"},
        {{"http://u:p@h/root/qel", "ai", "root/qel:X.k=1"}, "must be a local path"},
        {{"http://u:p@h/root//qel", "ein", "X"}, "not a legal CIM namespace"},
        {{"--assoc-class", "A", "http://u:p@h/r", "ri", "X.k=1"}, "apply to ai and ain only"},
        {{"--role", "R", "http://u:p@h/r", "ei", "X"}, "apply to ai, ain, ri and rin only"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.reason);
        try
        {
            requestBody(parseLoadOptions(c.args));
            ADD_FAILURE() << "accepted";
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST(LoadRequest, HttpHeadersCarryTheCimFields)
{
    const LoadOptions o = parseLoadOptions({"http://Aladdin:open sesame@h:1/root/qel", "ein", "X"});
    const std::string body = requestBody(o);
    const std::string text = httpRequest(o, body);
    EXPECT_EQ(text.rfind("POST /cimom HTTP/1.1\r\nHost: h:1\r\n", 0), 0u);
    EXPECT_NE(
        text.find("\r\nAuthorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nCIMMethod: EnumerateInstanceNames\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nCIMObject: root%2Fqel\r\n"), std::string::npos);
    EXPECT_NE(
        text.find("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n<?xml"),
        std::string::npos);
}

// A connected pair: the test writes the server's side, the exchange reads the other.
struct Pair
{
    Pair()
    {
        int fds[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        server = fds[0];
        client = std::make_unique<HttpExchange>(fds[1]);
    }
    ~Pair()
    {
        if (server >= 0)
            ::close(server);
    }
    void write(const std::string& bytes)
    {
        // From a thread: larger answers do not fit the socket's buffer.
        writer = std::thread(
            [this, bytes]
            {
                size_t done = 0;
                while (done < bytes.size())
                {
                    const ssize_t n = ::send(server, bytes.data() + done, bytes.size() - done, 0);
                    if (n <= 0)
                        return;
                    done += static_cast<size_t>(n);
                }
            });
    }
    void finish()
    {
        if (writer.joinable())
            writer.join();
    }
    void closeServer()
    {
        finish();
        ::close(server);
        server = -1;
    }
    int server = -1;
    std::unique_ptr<HttpExchange> client;
    std::thread writer;
};

std::string bodyOf(const HttpAnswer& a)
{
    return std::string(a.body.begin(), a.body.end());
}

TEST(LoadHttp, AnswersOneAfterAnotherOnOneConnection)
{
    // A body longer than one read (256 KiB) in chunks of both sides of that size.
    const std::string big(256 * 1024 + 1, 'x');
    std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n"
                          "CIMOperation: MethodResponse\r\n\r\n";
    chunked += "40000\r\n" + big.substr(0, 256 * 1024) + "\r\n1;ext=1\r\nx\r\n0\r\n";
    chunked += "CIMStatusCode: 0\r\n\r\n";
    Pair p;
    p.write(
        "HTTP/1.1 200 OK\r\ncontent-length: 5\r\nCIMOperation: MethodResponse\r\n\r\nhello" +
        chunked + "HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\nCIMError: x\r\n\r\n");
    HttpAnswer a;
    p.client->readAnswer(a);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.cimOperation, "MethodResponse");
    EXPECT_EQ(bodyOf(a), "hello");
    p.client->readAnswer(a);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.cimStatusCode, "0");
    EXPECT_EQ(a.body.size(), big.size());
    EXPECT_EQ(bodyOf(a), big);
    p.client->readAnswer(a);
    EXPECT_EQ(a.status, 401);
    EXPECT_EQ(a.reason, "Unauthorized");
    EXPECT_EQ(a.cimError, "x");
    EXPECT_TRUE(a.body.empty());
    EXPECT_TRUE(p.client->isOpen());
    p.finish();
}

TEST(LoadHttp, BodyUpToTheCloseAndConnectionClose)
{
    Pair p;
    p.write("HTTP/1.0 200 OK\r\n\r\nthe rest");
    p.closeServer();
    HttpAnswer a;
    p.client->readAnswer(a);
    EXPECT_EQ(bodyOf(a), "the rest");
    EXPECT_TRUE(a.closes);
    EXPECT_FALSE(p.client->isOpen());

    Pair q;
    q.write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\n\r\nok");
    q.client->readAnswer(a);
    EXPECT_EQ(bodyOf(a), "ok");
    EXPECT_FALSE(q.client->isOpen());
    q.finish();
}

TEST(LoadHttp, BrokenAnswersAreErrorsThatSayWhere)
{
    const struct
    {
        const char* bytes;
        const char* reason;
    } cases[] = {
        {"", "connection closed in the status line"},
        {"SMTP ready\r\n", "not an HTTP status line"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n", "connection closed in the header"},
        {"HTTP/1.1 200 OK\r\nbad header\r\n\r\n", "malformed header line"},
        {"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", "bad Content-Length"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nshort", "connection closed in the body"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", "bad chunk size"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n",
         "chunk not followed by CRLF"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n",
         "connection closed in the trailer"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.reason);
        Pair p;
        p.write(c.bytes);
        p.closeServer();
        HttpAnswer a;
        try
        {
            p.client->readAnswer(a);
            ADD_FAILURE() << "accepted";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

}  // namespace
