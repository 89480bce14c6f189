/*
 * Runs a private nginx for a test, with its configuration, logs, served files and keys all in one
 * temporary folder. The constructor prepares the folder, makes a certificate when TLS is wanted
 * and then tries to start the server; each start picks ports, writes the configuration, forks and
 * polls until the port answers. Failures along that path leave their reason in _error. Tests then
 * add files or users and read the logs, and the destructor stops the process before it deletes the
 * folder.
 */
#include "testing/core/NginxServer.h"

#include "testing/core/LoopbackPorts.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

namespace qzr::testing {

namespace {

// The search resumes behind the inserted text, so a replacement that itself contains `from` is not
// expanded again: "{port}" at 5 replaced by "8080" continues at 9. `from` must not be empty, since
// an empty text is found at every position.
std::string ReplaceAll(std::string text, std::string_view from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::filesystem::path MakeTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qzr-nginx-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs a writable buffer with its own terminator.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) {
        return {};
    }
    return std::filesystem::path(buffer.data());
}

}  // namespace

bool NginxServer::Available() {
    return ::access(Binary, X_OK) == 0;
}

NginxServer::NginxServer(std::string_view locations, bool tls) : _tls(tls) {
    _prefix = MakeTempFolder();
    if (_prefix.empty()) {
        _error = "no temporary folder";
        return;
    }
    std::filesystem::create_directories(_prefix / "www");
    std::filesystem::create_directories(_prefix / "tmp");
    // A worker started by root reads the files as root, whoever owns the folder.
    std::filesystem::permissions(_prefix, std::filesystem::perms::owner_all |
                                              std::filesystem::perms::group_exec |
                                              std::filesystem::perms::others_exec);
    if (_tls && !MakeCertificate()) {
        _error = "openssl could not make a certificate";
        return;
    }
    // A port from FreePort can be taken before nginx binds it, so a failed start is tried again
    // with newly picked ports, five times at most.
    for (int attempt = 0; attempt < 5 && !Running(); ++attempt) {
        Start(locations);
    }
}

// The server has to be gone first, as it would otherwise go on writing logs into the folder being
// removed. The error_code overload keeps a failed removal from throwing out of the destructor.
NginxServer::~NginxServer() {
    Stop();
    if (!_prefix.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(_prefix, ignored);
    }
}

bool NginxServer::Start(std::string_view locations) {
    _port = FreePort();
    _tlsPort = _tls ? FreePort() : 0;
    const std::string prefix = _prefix.string();
    std::ostringstream conf;
    // Without daemon and master process nginx stays the very process that is forked below, so its
    // pid serves for the exit check, the signals and the wait.
    conf << "daemon off;\nmaster_process off;\nworker_processes 1;\n";
    if (::geteuid() == 0) {
        conf << "user root root;\n";
    }
    // Every path nginx writes to is set inside the prefix, so it needs no rights to the system's
    // own folders and parallel servers do not share files.
    conf << "pid " << prefix << "/nginx.pid;\n"
         << "error_log " << prefix << "/error.log warn;\n"
         << "events { worker_connections 256; }\n"
         << "http {\n"
         << "  log_format qzr '$request_method $uri $status \"$remote_user\" \"$content_type\"';\n"
         << "  log_format body '$request_body';\n"
         << "  access_log " << prefix << "/access.log qzr;\n"
         << "  client_body_temp_path " << prefix << "/tmp/body;\n"
         << "  proxy_temp_path " << prefix << "/tmp/proxy;\n"
         << "  fastcgi_temp_path " << prefix << "/tmp/fastcgi;\n"
         << "  uwsgi_temp_path " << prefix << "/tmp/uwsgi;\n"
         << "  scgi_temp_path " << prefix << "/tmp/scgi;\n"
         << "  types { text/plain txt; text/html html; application/octet-stream bytes bin; }\n"
         << "  default_type application/octet-stream;\n"
         << "  sendfile on;\n"
         << "  server {\n"
         << "    listen 127.0.0.1:" << _port << ";\n";
    if (_tls) {
        conf << "    listen 127.0.0.1:" << _tlsPort << " ssl;\n"
             << "    ssl_certificate " << prefix << "/cert.pem;\n"
             << "    ssl_certificate_key " << prefix << "/key.pem;\n";
    }
    // The caller's location blocks may use {prefix} and {port}, which are known only now; with
    // port 8080, "{port}" becomes "8080". {port} is always the plain HTTP port, even with TLS on.
    conf << "    root " << prefix << "/www;\n"
         << ReplaceAll(ReplaceAll(std::string(locations), "{prefix}", prefix), "{port}",
                       std::to_string(_port))
         << "\n  }\n}\n";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // nginx reads it.
    std::ofstream(_prefix / "nginx.conf") << conf.str();

    const std::string confPath = (_prefix / "nginx.conf").string();
    const std::string errorLog = (_prefix / "error.log").string();
    const pid_t pid = ::fork();
    if (pid < 0) {
        _error = "fork failed";
        return false;
    }
    // The child asks for SIGTERM when its parent dies, so a crashed test leaves no server behind.
    // If execv fails, _exit ends the child without running the test's exit handlers or flushing
    // its copied buffers.
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        const char* args[] = {Binary,           "-p", prefix.c_str(),   "-c",
                              confPath.c_str(), "-e", errorLog.c_str(), nullptr};
        ::execv(Binary, const_cast<char* const*>(args));
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // WNOHANG makes this return 0 while nginx still runs. An early exit, from a bad
        // configuration or a taken port, is thus reported at once with the error log instead of
        // after the ten seconds.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            _error = "nginx exited: " + ReadLog("error.log");
            return false;
        }
        // _pid is set only once the port answers, so Stop never acts on a child that failed to
        // start.
        if (Accepts(_port)) {
            _pid = pid;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // The child has been killed and reaped by now, so a further attempt leaves no stray process.
    _error = "nginx did not start listening";
    return false;
}

// Can be called repeatedly: _pid is reset to -1 at the end, and a later call returns at once. The
// wait blocks until nginx has exited, which also reaps it.
void NginxServer::Stop() {
    if (_pid <= 0) {
        return;
    }
    ::kill(_pid, SIGTERM);
    int status = 0;
    ::waitpid(_pid, &status, 0);
    _pid = -1;
}

std::string NginxServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(_port);
}

// Missing parent folders are created and an existing file is replaced. The path must be relative,
// because joining an absolute one would discard the root. The explicit size lets content hold zero
// bytes.
void NginxServer::WriteFile(std::string_view relativePath, std::string_view content) const {
    const auto path = Root() / std::filesystem::path(relativePath);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
}

// The same seed and size give the same bytes on every run, as mt19937's sequence is fixed by the
// standard. The content is returned so that a test can compare it with what it downloads.
std::string NginxServer::WriteRandomFile(std::string_view relativePath, std::size_t size,
                                         unsigned seed) const {
    std::mt19937 random(seed);
    std::string content(size, '\0');
    for (auto& c : content) {
        c = static_cast<char>(random() & 0xFF);
    }
    WriteFile(relativePath, content);
    return content;
}

// Runs openssl directly rather than through a shell, so the paths need no quoting. The key is left
// unencrypted because nginx could not ask for a passphrase, and the address is also given as a
// subjectAltName, where clients look when they verify an IP address.
bool NginxServer::MakeCertificate() const {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const std::string key = (_prefix / "key.pem").string();
        const std::string cert = (_prefix / "cert.pem").string();
        const char* args[] = {"openssl",
                              "req",
                              "-x509",
                              "-newkey",
                              "ec",
                              "-pkeyopt",
                              "ec_paramgen_curve:prime256v1",
                              "-nodes",
                              "-keyout",
                              key.c_str(),
                              "-out",
                              cert.c_str(),
                              "-days",
                              "1",
                              "-subj",
                              "/CN=127.0.0.1",
                              "-addext",
                              "subjectAltName=IP:127.0.0.1",
                              nullptr};
        std::freopen("/dev/null", "w", stderr);
        ::execvp("openssl", const_cast<char* const*>(args));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The -c option creates the password file anew, so each call drops the users added before it. True
// only when htpasswd ran and exited with 0; a missing program gives 127 and so false.
bool NginxServer::AddBasicUser(const std::string& user, const std::string& password) const {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const std::string file = (_prefix / "htpasswd").string();
        const char* args[] = {"htpasswd", "-bc", file.c_str(), user.c_str(), password.c_str(), nullptr};
        // Its chatter would only clutter the test output.
        std::freopen("/dev/null", "w", stderr);
        ::execvp("htpasswd", const_cast<char* const*>(args));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A log that does not exist yet reads as an empty string.
std::string NginxServer::ReadLog(std::string_view name) const {
    std::ifstream in(_prefix / std::filesystem::path(name));
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace qzr::testing

namespace qzr::testing {

// nginx logs a request when it finishes it, which can be after the client has its answer, so the
// log is polled. After ten seconds it is returned as it stands; the caller still has to check that
// the text is there.
std::string NginxServer::WaitForLog(std::string_view text, std::string_view name) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string log = ReadLog(name);
    while (log.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        log = ReadLog(name);
    }
    return log;
}

}  // namespace qzr::testing
