// The live page over the network, without a browser: the program itself with the display that misbehaves on
// demand. tests/desktop/web drives the page in a real browser.
#include "host_run.h"

#include "desktop/fault.h"
#include "desktop/process.h"
#include "desktop/tile_store.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <csignal>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

namespace {

using namespace desktop_test;
using namespace std::chrono_literals;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using nlohmann::json;
using Headers = std::vector<std::pair<std::string, std::string>>;

bool Eventually(const std::function<bool()>& holds) {
    for (int i = 0; i < 1000; ++i, std::this_thread::sleep_for(10ms))
        if (holds())
            return true;
    return false;
}

class LivePage : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("FAKE_DISPLAY");
        ::setenv("FAKE_PID_FILE", PidFile().c_str(), 1);
        WriteEmptyHouse(House());
        WriteText(House() / "structure.json", "[{\"T\": 342, \"U\": 7, \"N\": \"Lamp\"}]");
    }

    void StartHost(std::vector<std::string> more = {}, const std::string& address = "127.0.0.1:0") {
        desktop::ProcessOptions options;
        options.program = BinaryPath("wallslate-host");
        options.arguments = {"--display",     BinaryPath("fake_display"),
                             "--state-dir",   (folder.Path() / "state").string(),
                             "--listen",      address,
                             House().string()};
        options.arguments.insert(options.arguments.begin(), more.begin(), more.end());
        host = std::make_unique<desktop::Process>(options);
        ASSERT_TRUE(Eventually([&] { return Said("http://") && Said("the display shows"); })) << Words();
        const std::string words = Words();
        const std::size_t colon = words.find(':', words.find("http://") + 7);
        port = std::stoi(words.substr(colon + 1));
    }

    std::string Words() {
        host->DrainErrors();
        return host->Errors();
    }
    bool Said(const std::string& text) { return Words().find(text) != std::string::npos; }

    http::response<http::string_body> Ask(http::verb verb, const std::string& target,
                                          const std::string& body = "", Headers headers = {}) const {
        asio::io_context context;
        beast::tcp_stream stream(context);
        stream.connect(
            asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<std::uint16_t>(port)));
        http::request<http::string_body> request(verb, target, 11);
        request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
        if (!body.empty())
            request.set(http::field::content_type, "application/json");
        for (const auto& [name, value] : headers)
            request.set(name, value);
        request.body() = body;
        request.prepare_payload();
        beast::error_code ignored;
        http::write(stream, request, ignored);
        beast::flat_buffer buffer;
        http::response_parser<http::string_body> parser;
        parser.body_limit(std::uint64_t{64} << 20);
        parser.skip(verb == http::verb::head);
        http::read(stream, buffer, parser);
        return parser.release();
    }
    int Status(http::verb verb, const std::string& target, const std::string& body = "",
               Headers headers = {}) const {
        return static_cast<int>(Ask(verb, target, body, std::move(headers)).result_int());
    }
    // What a WebSocket's handshake is answered with.
    int Handshake(Headers headers = {}) const {
        headers.insert(headers.end(), {{"Connection", "Upgrade"},
                                       {"Upgrade", "websocket"},
                                       {"Sec-WebSocket-Version", "13"},
                                       {"Sec-WebSocket-Key", "dGhlIHNhbXBsZSBub25jZQ=="}});
        return Status(http::verb::get, "/live", "", headers);
    }
    json Info() const { return json::parse(Ask(http::verb::get, "/api/info").body()); }

    std::filesystem::path House() const { return folder.Path() / "house"; }
    std::filesystem::path PidFile() const { return folder.Path() / "pid"; }

    desktop::TempFolder folder;
    std::unique_ptr<desktop::Process> host;
    int port = 0;
};

// A viewer on a WebSocket of its own.
class Viewer {
public:
    explicit Viewer(int port, const Headers& headers = {}) : socket(context) {
        socket.next_layer().connect(
            asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<std::uint16_t>(port)));
        socket.read_message_max(std::size_t{64} << 20);
        socket.set_option(
            beast::websocket::stream_base::decorator([headers](beast::websocket::request_type& request) {
                for (const auto& [name, value] : headers)
                    request.set(name, value);
            }));
        const std::string name = "127.0.0.1:" + std::to_string(port);
        socket.handshake(name, "/live", error);
    }

    void Send(const json& message) { socket.write(asio::buffer(message.dump())); }

    // The next text message of that kind; pictures on the way are counted and, unless told otherwise,
    // answered.
    json Next(const std::string& kind) {
        for (;;) {
            beast::flat_buffer buffer;
            socket.read(buffer);
            const std::string text = beast::buffers_to_string(buffer.data());
            if (!socket.got_text()) {
                ++pictures;
                if (answers)
                    Send({{"t", "ack"}});
                if (kind == "picture")
                    return nullptr;
            } else if (json::parse(text)["t"] == kind) {
                return json::parse(text);
            }
        }
    }

    asio::io_context context;
    beast::websocket::stream<beast::tcp_stream> socket;
    beast::error_code error;
    int pictures = 0;
    bool answers = true;
};

TEST_F(LivePage, PageAndPicturesAreServedAndKeptByTheirTags) {
    StartHost();
    const auto page = Ask(http::verb::get, "/");
    EXPECT_EQ(page.result_int(), 200u);
    EXPECT_NE(page.body().find("<canvas"), std::string::npos);
    EXPECT_NE(page["Content-Security-Policy"].find("default-src 'self'"), beast::string_view::npos);
    EXPECT_EQ(Status(http::verb::get, "/main.js", "",
                     {{"If-None-Match", std::string(Ask(http::verb::get, "/main.js")["ETag"])}}),
              304);

    const auto shot = Ask(http::verb::get, "/screenshot.png");
    WriteText(folder.Path() / "shot.png", shot.body());
    EXPECT_EQ(ReadPng(folder.Path() / "shot.png").width, 720u);
    const std::string tag(shot["ETag"]);
    const auto again = Ask(http::verb::get, "/screenshot.png", "", {{"If-None-Match", tag}});
    EXPECT_EQ(again.result_int(), 304u);
    EXPECT_TRUE(again.body().empty());
    EXPECT_EQ(Status(http::verb::post, "/api/tap", "{\"x\": 1, \"y\": 2}"), 200);
    EXPECT_TRUE(Eventually([&] {
        return Status(http::verb::get, "/screenshot.png", "", {{"If-None-Match", tag}}) == 200;
    }));
    WriteText(folder.Path() / "whole.png", Ask(http::verb::get, "/screenshot.png?border=1").body());
    EXPECT_EQ(ReadPng(folder.Path() / "whole.png").At(0, 0), 0x323232u);
    EXPECT_EQ(Ask(http::verb::head, "/screenshot.png").body(), "");
    EXPECT_EQ(Ask(http::verb::get, "/healthz").body(), "ok\n");
}

TEST_F(LivePage, TapsAndDragsReachTheDisplay) {
    StartHost();
    EXPECT_EQ(Status(http::verb::post, "/api/tap", "{\"x\": 10, \"y\": 20}"), 200);
    EXPECT_TRUE(Eventually([&] { return Info()["commands"].size() == 1; }));
    EXPECT_EQ(Info()["commands"][0]["text"], "{\"at\":[42,52]}");
    EXPECT_EQ(Status(http::verb::post, "/api/drag", R"({"x1": 0, "y1": 0, "x2": 700, "y2": 5, "ms": 200})"),
              200);
    EXPECT_EQ(Status(http::verb::post, "/api/tap", "{\"x\": 10, \"y\": 20}"), 409) << "one finger at a time";
    EXPECT_TRUE(Eventually([&] { return Info()["commands"].size() == 2; }));
    EXPECT_EQ(Info()["commands"][1]["text"], "{\"at\":[732,37]}");
}

TEST_F(LivePage, SettingsGoOutAsTheDisplayWantsThem) {
    StartHost({"--log-level", "2"});
    Viewer viewer(port);
    EXPECT_EQ(
        Status(http::verb::post, "/api/settings",
               R"({"night": true, "color": "#ff8001", "restMode": 2, "language": "DEU", "rest": true})"),
        200);
    std::string log;
    while (log.find("8 with 0 bytes") == std::string::npos)
        log += viewer.Next("log")["lines"].dump();
    EXPECT_NE(log.find("9 with 4 bytes"), std::string::npos);
    EXPECT_NE(log.find(R"({\"color\":98559,\"restmode\":2})"), std::string::npos)
        << "blue, green, red; " << log;
    EXPECT_NE(log.find(R"(\"language\":\"DEU\")"), std::string::npos);
    EXPECT_EQ(Info()["settings"]["color"], "#ff8001");
}

// A message about one format carries all of them: those that the display remembers must not fall back.
TEST_F(LivePage, WhatTheDisplayRemembersStaysWhenOneFormatChanges) {
    WriteText(
        folder.Path() / "state" / "settings.json",
        R"({ "colors": [], "wallslate": {"screenSaver": "DATE", "nRestModeDelaySeconds": 90, )"
        R"("backgroundColor": 98559, "24hFormat": 0, "dateFormat": 257, "country": "DE", "language": "UKR"} })");
    StartHost({"--log-level", "2"});
    Viewer viewer(port);
    const json known = viewer.Next("state")["state"]["settings"];
    EXPECT_EQ(known["restMode"], 2);
    EXPECT_EQ(known["color"], "#ff8001");
    EXPECT_EQ(known["fahrenheit"], true);
    EXPECT_EQ(Status(http::verb::post, "/api/settings", R"({"hours24": true})"), 200);
    std::string log;
    while (log.find("7 with") == std::string::npos)
        log += viewer.Next("log")["lines"].dump();
    EXPECT_NE(log.find("9 with 4 bytes"), std::string::npos)
        << "the stored background is shown from the start";
    for (const char* kept : {R"(\"language\":\"UKR\")", R"(\"dateFormat\":257)", R"(\"24hFormat\":1)"})
        EXPECT_NE(log.find(kept), std::string::npos) << kept << " in " << log;
}

TEST_F(LivePage, WrongInputIsAnsweredWithOneSentence) {
    StartHost();
    const std::tuple<const char*, const char*, int> cases[] = {
        {"/api/tap", "", 415},
        {"/api/tap", "{", 400},
        {"/api/tap", "[]", 400},
        {"/api/tap", "{\"x\": 1}", 400},
        {"/api/tap", "{\"x\": 1, \"y\": 720}", 400},
        {"/api/tap", "{\"x\": 1.5, \"y\": 0}", 400},
        {"/api/tap", "{\"x\": 1, \"y\": 0, \"z\": 0}", 400},
        {"/api/tap", "{\"x\": 18446744073709551615, \"y\": 0}", 400},
        {"/api/drag", "{\"x1\": 1, \"y1\": 1, \"x2\": 1, \"y2\": 1, \"ms\": 60001}", 400},
        {"/api/settings", "{}", 400},
        {"/api/settings", "{\"volume\": 3}", 400},
        {"/api/settings", "{\"color\": \"red\"}", 400},
        {"/api/settings", "{\"restMode\": 6}", 400},
        {"/api/house", "{\"rooms\": \"[]\"}", 400},
        {"/api/unknown", "{}", 404},
        {"/main.js", "{}", 404},
    };
    for (const auto& [target, body, status] : cases) {
        const auto reply = Ask(http::verb::post, target, body);
        EXPECT_EQ(static_cast<int>(reply.result_int()), status) << target << " " << body;
        EXPECT_TRUE(reply.body().ends_with(".\n") && reply.body().size() > 10) << reply.body();
        EXPECT_EQ(std::count(reply.body().begin(), reply.body().end(), '\n'), 1);
    }
    EXPECT_EQ(Status(http::verb::get, "/../etc/passwd"), 404);
    EXPECT_EQ(Status(http::verb::get, "/structure.json"), 404);
    EXPECT_EQ(Status(http::verb::get, "/api/tap"), 405);
    EXPECT_EQ(Status(http::verb::get, "/screenshot.png?border=2"), 400);
    EXPECT_EQ(Status(http::verb::delete_, "/api/tap"), 405);
    EXPECT_EQ(Status(http::verb::get, "/live"), 426);
    EXPECT_EQ(Info()["commands"].size(), 0u) << "none of this touched the display";
}

TEST_F(LivePage, OversizedRequestsAreTurnedAway) {
    StartHost();
    EXPECT_EQ(Status(http::verb::post, "/api/settings", "{\"a\": \"" + std::string(70'000, 'x') + "\"}"),
              413);
    EXPECT_EQ(Status(http::verb::get, "/" + std::string(10'000, 'x')), 431);
    EXPECT_EQ(Status(http::verb::post, "/api/tap", std::string(60'000, '[')), 400) << "depth must not matter";
    Viewer viewer(port);
    viewer.Send({{"t", std::string(100'000, 'x')}});
    EXPECT_THROW(for (;;) viewer.Next("none"), std::exception) << "the viewer is sent away";
    EXPECT_EQ(Status(http::verb::get, "/healthz"), 200);
}

TEST_F(LivePage, PagesFromElsewhereAndBentNamesAreRefused) {
    StartHost();
    const Headers evil = {{"Origin", "http://evil.example"}};
    EXPECT_EQ(Status(http::verb::post, "/api/tap", "{\"x\": 1, \"y\": 1}", evil), 403);
    EXPECT_EQ(Status(http::verb::get, "/", "", {{"Host", "evil.example"}}), 421);
    EXPECT_EQ(Handshake(evil), 403);
    EXPECT_EQ(Handshake({{"Host", "evil.example:80"}}), 421);
    EXPECT_EQ(Handshake({{"Origin", "http://127.0.0.1:" + std::to_string(port)}}), 101);
}

TEST_F(LivePage, OnAnyOtherAddressATokenIsAskedFor) {
    ::setenv("WALLSLATE_TOKEN", "a-token-for-this-test", 1);
    StartHost({}, "0.0.0.0:0");
    ::unsetenv("WALLSLATE_TOKEN");
    EXPECT_FALSE(Said("a-token-for-this-test")) << "what is known already is not printed";
    const Headers with = {{"Authorization", "Bearer a-token-for-this-test"}};
    EXPECT_EQ(Status(http::verb::get, "/"), 200) << "the page itself is no secret";
    EXPECT_EQ(Status(http::verb::get, "/api/info"), 401);
    EXPECT_EQ(Status(http::verb::get, "/screenshot.png"), 401);
    EXPECT_EQ(Status(http::verb::post, "/api/tap", "{\"x\": 1, \"y\": 1}"), 401);
    EXPECT_EQ(Status(http::verb::get, "/api/info", "", with), 200);
    EXPECT_EQ(Handshake(), 401);
    EXPECT_EQ(Handshake({{"Sec-WebSocket-Protocol", "wallslate, token.a-token-for-this-test"}}), 101);
}

TEST_F(LivePage, AFingerOfALeavingViewerIsLifted) {
    StartHost();
    Viewer other(port);
    {
        Viewer viewer(port);
        viewer.Send({{"t", "touch"}, {"k", 1}, {"x", 100}, {"y", 100}});
        viewer.Next("picture");
        viewer.Next("picture"); // the press has changed the picture
        other.Send({{"t", "touch"}, {"k", 1}, {"x", 300}, {"y", 300}});
        EXPECT_EQ(other.Next("notice")["text"], "Somebody else has a finger on the display.");
    }
    const auto past = other.Next("commands")["list"][0];
    EXPECT_EQ(past["text"], "{\"at\":[132,132]}");
    EXPECT_GT(past["at"], 1'600'000'000'000) << "the time when it came, for a viewer that comes later";
}

TEST_F(LivePage, AViewerThatDoesNotAnswerGetsNoMorePictures) {
    StartHost();
    Viewer slow(port);
    slow.answers = false;
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(
            Eventually([&] { return Status(http::verb::post, "/api/tap", "{\"x\": 1, \"y\": 1}") == 200; }));
        std::this_thread::sleep_for(70ms);
    }
    std::size_t commands = 0;
    while (commands < 20)
        commands += slow.Next("commands")["list"].size();
    EXPECT_LE(slow.pictures, 2);
    slow.answers = true;
    slow.Send({{"t", "ack"}});
    slow.Next("picture");
    EXPECT_LE(slow.pictures, 4) << "then the newest at once";
}

TEST_F(LivePage, ADisplayThatDiesIsStartedAgainWithAWordAboutIt) {
    StartHost();
    Viewer viewer(port);
    const int first = std::stoi(ReadText(PidFile()));
    ::kill(first, SIGKILL);
    std::string words;
    while (words.find("signal 9") == std::string::npos)
        words = viewer.Next("state")["state"]["display"]["words"];
    while (viewer.Next("state")["state"]["display"]["phase"] != "running") {
    }
    EXPECT_NE(std::stoi(ReadText(PidFile())), first);
    EXPECT_TRUE(Said("signal 9 (Killed)"));
    EXPECT_EQ(Status(http::verb::post, "/api/tap", "{\"x\": 1, \"y\": 1}"), 200);
}

TEST_F(LivePage, AChangedHouseIsShownAndABrokenOneIsNot) {
    StartHost();
    const int first = std::stoi(ReadText(PidFile()));
    WriteText(House() / "structure.json", "[{\"T\": \"342\", \"U\": 7, \"N\": \"Lamp\"}]");
    ASSERT_TRUE(Eventually([&] { return Info()["house"]["findings"].size() == 1; }));
    EXPECT_EQ(Info()["house"]["findings"][0]["path"], "[0].T");
    EXPECT_EQ(Info()["house"]["shown"], false);
    EXPECT_EQ(std::stoi(ReadText(PidFile())), first) << "the running display stays";
    WriteText(House() / "structure.json", "[{\"T\": 342, \"U\": 8, \"N\": \"Other lamp\"}]");
    ASSERT_TRUE(Eventually(
        [&] { return Info()["house"]["version"] == 2 && Status(http::verb::get, "/healthz") == 200; }));
    EXPECT_TRUE(Info()["house"]["findings"].empty());
    EXPECT_NE(std::stoi(ReadText(PidFile())), first);
}

TEST_F(LivePage, AHouseDroppedOnThePageIsCheckedFirst) {
    StartHost();
    json house = {{"name", "../../etc"},
                  {"categories", "[]"},
                  {"rooms", "[]"},
                  {"symbols", "[]"},
                  {"structure", "[{\"T\":1}]"}};
    const auto refused = Ask(http::verb::post, "/api/house", house.dump());
    EXPECT_EQ(refused.result_int(), 422u);
    EXPECT_NE(refused.body().find("structure.json:1:7: error: [0].T: 1 is no type"), std::string::npos)
        << refused.body();
    EXPECT_EQ(Info()["house"]["name"], "house");
    house["structure"] = "[{\"T\":342,\"U\":1,\"N\":\"\xD0\x9B\xD0\xB0\xD0\xBC\xD0\xBF\xD0\xB0\"}]";
    EXPECT_EQ(Status(http::verb::post, "/api/house", house.dump()), 200);
    EXPECT_TRUE(Eventually([&] { return Status(http::verb::get, "/healthz") == 200; }));
    EXPECT_EQ(Info()["house"]["version"], 2);
}

TEST_F(LivePage, AScriptRunsBesideThePage) {
    WriteText(folder.Path() / "s", "tap 1 2\nexpect {\"at\":[33,34]}\nsettle\nshot a\n");
    StartHost({"--script", (folder.Path() / "s").string(), "--out", folder.Path().string()});
    EXPECT_TRUE(Eventually([&] { return std::filesystem::exists(folder.Path() / "a.png"); }));
    EXPECT_EQ(Status(http::verb::get, "/healthz"), 200) << "the page stays";
}

TEST_F(LivePage, ASignalEndsHostAndDisplayCleanly) {
    StartHost();
    Viewer viewer(port);
    ::kill(host->Id(), SIGINT);
    const auto status = host->Wait(5s);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->Describe(), "exit code 0");
    EXPECT_TRUE(Said("ended"));
    EXPECT_NE(::kill(std::stoi(ReadText(PidFile())), 0), 0);
}

TEST_F(LivePage, AnAddressThatIsTakenIsSaidInOneLine) {
    StartHost();
    const RunResult run =
        RunShell(BinaryPath("wallslate-host").string() + " --display " + BinaryPath("fake_display").string() +
                 " --listen 127.0.0.1:" + std::to_string(port) + " " + House().string());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Address already in use"), std::string::npos) << run.err;
}

} // namespace
