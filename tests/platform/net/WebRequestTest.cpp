/*
 * Runs the web request code against a small HTTP server on this machine. The fixture sets up one
 * route per kind of answer: plain, empty, missing, slow, too large, redirecting. A test starts a
 * request, pumps the client until the result is delivered, then compares status, body and error
 * text. The last test goes through a world instead, where a routine waits for the request while
 * frames run.
 */
#include "platform/net/WebRequest.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "LocalServer.hpp"
#include "platform/scene/World.hpp"

using namespace std::chrono_literals;
using platform::net::RequestOptions;
using platform::net::WebClient;
using platform::net::WebRequest;

namespace {

// A fresh server and client for each test. `finish` pumps the client, since a request does not
// become done by waiting alone.
class WebRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = local.server;
    s.Get("/doc", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("ENCRYPTED+TEXT==", "text/plain");
    });
    s.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("<html>site-info: not found</html>", "text/html");
    });
    // Far longer than the timeout of the test that uses it. It sleeps through slowly(), so ending
    // the server does not have to wait the full 3 seconds.
    s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      local.slowly(3000ms);
      res.set_content("late", "text/plain");
    });
    s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(5000, 'b'), "text/plain");
    });
    // Sends 10 * 500 = 5000 bytes, the same amount as /big but without a Content-Length. The
    // client cannot know the size beforehand and has to count what arrives.
    s.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
        const std::string piece(500, 'c');
        for (int i = 0; i < 10; ++i)
          if (!sink.write(piece.data(), piece.size())) return false;
        sink.done();
        return true;
      });
    });
    s.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    s.Get("/hop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/doc"); });
    s.Get("/to-file",
          [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/hostname"); });
    // Answers with the names of the received headers, each followed by ";", and the number of
    // query parameters.
    s.Get("/echo-headers", [](const httplib::Request& req, httplib::Response& res) {
      std::string names;
      for (const auto& [name, value] : req.headers) names += name + ";";
      res.set_content(names + "query=" + std::to_string(req.params.size()), "text/plain");
    });
    // Comes last, because routes must be in place before the server listens.
    local.start();
  }

  // Delivers until the request is done (the worker finishes it in the background).
  void finish(const WebRequest& request) {
    // A request that never finishes fails the test after 20 seconds instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!request.done() && std::chrono::steady_clock::now() < deadline) {
      client.deliverFinished();
      std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(request.done()) << request.url();
  }

  // Members are destroyed in reverse order, so the client goes first, while the server is still
  // there.
  net_test::LocalServer local;
  WebClient client;
};

TEST_F(WebRequestTest, OutcomesOfTheServer) {
  RequestOptions small;
  // Both /big routes send 5000 bytes and go over this limit, one with an announced length and one
  // without. Their status stays 200, but the body is dropped.
  small.maxResponseBytes = 1000;
  small.totalTimeout = 500ms;
  const struct {
    std::string path;
    long status;
    std::string body, error;
  } cases[] = {
      {"/doc", 200, "ENCRYPTED+TEXT==", ""},
      {"/hop", 200, "ENCRYPTED+TEXT==", ""},
      {"/empty", 200, "", ""},
      {"/missing", 404, "<html>site-info: not found</html>", "HTTP error 404"},
      {"/big", 200, "", "response larger than 1000 bytes"},
      {"/big-chunked", 200, "", "response larger than 1000 bytes"},
  };
  for (const auto& c : cases) {
    const WebRequest request = client.get(local.url(c.path), small);
    // Holds even if the worker is already finished: the result shows after deliverFinished(),
    // which has not been called yet.
    EXPECT_FALSE(request.done());
    finish(request);
    EXPECT_EQ(request.status(), c.status) << c.path;
    EXPECT_EQ(request.text(), c.body) << c.path;
    EXPECT_EQ(request.error(), c.error) << c.path;
    // A request has failed exactly when it has an error text. A 404 counts as failed but keeps its
    // body.
    EXPECT_EQ(request.failed(), !c.error.empty()) << c.path;
  }
  EXPECT_EQ(client.pending(), 0);
}

TEST_F(WebRequestTest, SlowServerTimesOut) {
  RequestOptions quick;
  // A tenth of the 3 seconds that /slow takes.
  quick.totalTimeout = 300ms;
  const WebRequest request = client.get(local.url("/slow"), quick);
  finish(request);
  EXPECT_TRUE(request.failed());
  EXPECT_NE(request.error().find("timed out"), std::string::npos) << request.error();
  EXPECT_EQ(request.text(), "");
}

TEST_F(WebRequestTest, RedirectLoopStopsAtTheLimit) {
  // The route redirects to itself, so nothing but the client's own redirect limit ends this.
  const WebRequest request = client.get(local.url("/loop"));
  finish(request);
  EXPECT_TRUE(request.failed());
  EXPECT_NE(request.error().find("redirect"), std::string::npos) << request.error();
}

TEST_F(WebRequestTest, OnlyWebAddressesAreRequestedAndRedirectsNeverLeaveTheWeb) {
  const auto file = std::filesystem::temp_directory_path() / "pg_webrequest_asset.txt";
  // The temporary stream is closed at the end of this statement, so the text is on disk before it
  // is requested.
  std::ofstream(file) << "asset";
  const std::string fileUrl = "file://" + file.string();

  // In order: a file address without permission, another scheme, no scheme, no host, a space in
  // the address, and a web address that redirects to a file.
  for (const std::string& url : {fileUrl, std::string("ftp://127.0.0.1/x"), std::string("127.0.0.1/doc"),
                                 std::string("http://"), local.url("/doc x"), local.url("/to-file")}) {
    const WebRequest request = client.get(url);
    finish(request);
    EXPECT_TRUE(request.failed()) << url;
    EXPECT_EQ(request.text(), "") << url;
  }

  // The game's own assets may be read through file addresses where a request asks for it.
  RequestOptions assets;
  // The permission belongs to this one request's options; the same address was refused above with
  // the defaults.
  assets.allowFileAddresses = true;
  const WebRequest asset = client.get(fileUrl, assets);
  finish(asset);
  EXPECT_FALSE(asset.failed()) << asset.error();
  EXPECT_EQ(asset.text(), "asset");
  std::filesystem::remove(file);
}

// A plain GET: no query, no extra headers (only what curl itself sends).
TEST_F(WebRequestTest, SendsAPlainGet) {
  const WebRequest request = client.get(local.url("/echo-headers"));
  finish(request);
  ASSERT_FALSE(request.failed()) << request.error();
  // Shows that the echo works, without which the two checks for absent headers would prove
  // nothing.
  EXPECT_NE(request.text().find("Host;"), std::string::npos);
  EXPECT_EQ(request.text().find("Accept-Encoding"), std::string::npos);
  EXPECT_EQ(request.text().find("User-Agent"), std::string::npos);
  EXPECT_NE(request.text().find("query=0"), std::string::npos);
}

// A routine waiting on a request resumes on the frame loop once the system delivered it.
struct Fetcher : platform::Behaviour {
  std::string url;
  std::string result;
  int resumedFrames = 0;
  // Runs up to the co_await and resumes there in a later frame. The request handle is a local of
  // the coroutine, so it lives across the wait.
  platform::Routine fetch() {
    auto* web = world().system<platform::net::WebRequests>();
    const WebRequest request = web->get(url);
    co_await platform::net::untilDone(request);
    result = request.failed() ? "failed: " + request.error() : request.text();
  }
};

TEST_F(WebRequestTest, RoutineAwaitsARequestThroughTheWorld) {
  platform::World world;
  // fetch() looks this system up in the world, so it has to be added before the routine starts.
  world.addSystem(std::make_unique<platform::net::WebRequests>());
  auto& fetcher = world.createObject("fetcher").addComponent<Fetcher>();
  fetcher.url = local.url("/doc");
  ASSERT_NE(fetcher.startRoutine(fetcher.fetch()), 0u);
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // Also ends on a failed request, whose result is the non-empty "failed: ..." text.
  while (fetcher.result.empty() && std::chrono::steady_clock::now() < deadline) {
    world.frame(1.0f / 60.0f);
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(fetcher.result, "ENCRYPTED+TEXT==");
  // A finished routine must leave the world's list.
  EXPECT_EQ(world.routineCount(), 0u);
}

}  // namespace
