#pragma once

// A stand-in of the isolation-plan server written in Python (http.server), for the tests of the plan client
// and its dialog: it runs beside the test on a free loopback port until the object goes.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <csignal>

#include "testing/base/RunCommand.h"
#include "testing/core/LoopbackPorts.h"

namespace qzr::tools::test {

// Answers 401 to a wrong token; GET Lock/Unlock/Container and PUT Container under /api/QZR/; every request
// is one line "METHOD path" in requests.log; an upload's "Qzrf" entry is kept as <id>.upload.
constexpr const char* ServerScript = R"PY(
import sys, os, email.parser, email.policy
from http.server import BaseHTTPRequestHandler, HTTPServer
folder, port = sys.argv[1], int(sys.argv[2])
class Plans(BaseHTTPRequestHandler):
    def log_message(self, *args): pass
    def record(self):
        with open(os.path.join(folder, 'requests.log'), 'a') as log:
            log.write(self.command + ' ' + self.path + '\n')
    def answer(self, status, body=b''):
        self.send_response(status)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def allowed(self):
        self.record()
        if self.headers.get('Token') != 'secret-token' or self.headers.get('X-Api-Key') != 'key-7':
            self.answer(401)
            return False
        return True
    def do_GET(self):
        if not self.allowed(): return
        kind, plan = self.path.split('/')[3:5]
        if kind in ('Lock', 'Unlock'):
            return self.answer(200, b'ok')
        path = os.path.join(folder, plan + '.container')
        if kind == 'Container' and os.path.exists(path):
            return self.answer(200, open(path, 'rb').read())
        self.answer(404)
    def do_PUT(self):
        if not self.allowed(): return
        plan = self.path.split('/')[4]
        body = self.rfile.read(int(self.headers['Content-Length']))
        head = 'Content-Type: ' + self.headers['Content-Type'] + '\r\n\r\n'
        message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(head.encode() + body)
        parts = [p for p in message.iter_parts()]
        names = [p.get_param('name', header='content-disposition') for p in parts]
        if names != ['Qzrf']:
            return self.answer(400, repr(names).encode())
        with open(os.path.join(folder, plan + '.upload'), 'wb') as out:
            out.write(parts[0].get_payload(decode=True))
        self.answer(200)
server = HTTPServer(('127.0.0.1', port), Plans)
# Bound and listening from here on.
open(os.path.join(folder, 'ready'), 'w').close()
server.serve_forever()
)PY";

class IsolationPlanServer {
public:
    // Starts the server in `folder` (made afresh); `Started` tells whether it listens.
    explicit IsolationPlanServer(std::filesystem::path folder) : _dir(std::move(folder)) {
        std::filesystem::remove_all(_dir);
        std::filesystem::create_directories(_dir);
        std::ofstream(_dir / "server.py") << ServerScript;
        _port = ::qzr::testing::FreePort();
        if (_port == 0) {
            return;
        }
        const std::string command = "/usr/bin/python3 '" + (_dir / "server.py").string() + "' '" +
                                    _dir.string() + "' " + std::to_string(_port) +
                                    " >/dev/null 2>&1 & echo $!";
        int status = 0;
        _serverPid = std::stoi(::qzr::testing::RunCommand(command, status));
        // The server says it listens once its socket is bound; a busy machine may take its time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!std::filesystem::exists(_dir / "ready") && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    ~IsolationPlanServer() {
        if (_serverPid > 0) {
            ::kill(_serverPid, SIGTERM);
        }
        std::filesystem::remove_all(_dir);
    }
    IsolationPlanServer(const IsolationPlanServer&) = delete;
    IsolationPlanServer& operator=(const IsolationPlanServer&) = delete;

    bool Started() const { return _port != 0 && ::qzr::testing::Accepts(_port); }
    const std::filesystem::path& Folder() const { return _dir; }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(_port); }
    // Every request so far, one line "METHOD path" each.
    std::string Requests() const {
        std::ifstream in(_dir / "requests.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::filesystem::path _dir;
    int _port = 0;
    int _serverPid = 0;
};

}  // namespace qzr::tools::test
