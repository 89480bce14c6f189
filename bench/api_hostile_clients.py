"""What hostile clients of the command API cost the running viewer: memory and the time another client
waits for its answer.

  half   N connections each sending all but one byte of a 16 MiB frame (default N = 460)
  flood  one client queueing R requests at once (default R = 200 000) while another asks once
  idle   C idle connections (default C = 1 000), then a new client asks once

Usage (on an X display, e.g. under cmake/xvfb_run.sh):
  python3 bench/api_hostile_clients.py QZRVIEWER QZR_MAKE_SAMPLE half|flood|idle [count]
Prints one line per case: the viewer's peak and current resident memory, whether it still runs, and how
long the other client waited for its answer.
"""

import json
import os
import resource
import socket
import struct
import subprocess
import sys
import tempfile
import time

IDENTIFIER = b"QZRAPI1\n"


def frame(message):
    body = json.dumps(message).encode()
    return struct.pack(">i", len(body)) + body


def memory(pid):
    values = {}
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith(("VmHWM", "VmRSS")):
                name, value = line.split(":")
                values[name] = int(value.split()[0]) // 1024
    return values


def ask(port, command="GetLifeCycleState", timeout=120):
    """Seconds until one request of a new client is answered, or the reason it is not."""
    start = time.time()
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=timeout) as sock:
            sock.sendall(IDENTIFIER + frame({"Command": command, "RequestId": 1, "CommandParameters": []}))
            data = b""
            while True:
                while len(data) < 4:
                    chunk = sock.recv(65536)
                    if not chunk:
                        return "closed"
                    data += chunk
                (length,) = struct.unpack(">i", data[:4])
                while len(data) < 4 + length:
                    chunk = sock.recv(65536)
                    if not chunk:
                        return "closed"
                    data += chunk
                result = json.loads(data[4:4 + length])
                data = data[4 + length:]
                if result["RequestId"] == 1:
                    return "answered in %.2f s" % (time.time() - start)
    except OSError as error:
        return "no answer (%s) after %.1f s" % (error.__class__.__name__, time.time() - start)


def main():
    viewer, make_sample, case = sys.argv[1:4]
    count = int(sys.argv[4]) if len(sys.argv) > 4 else {"half": 460, "flood": 200000, "idle": 1000}[case]
    folder = tempfile.mkdtemp(prefix="qzr-api-bench-")
    runtime = os.path.join(folder, "runtime")
    os.mkdir(runtime, 0o700)
    plant = os.path.join(folder, "plant")
    subprocess.run([make_sample, plant], check=True, capture_output=True)
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb", HOME=folder, XDG_RUNTIME_DIR=runtime,
                       XDG_CONFIG_HOME=os.path.join(folder, "config"), XDG_DATA_HOME=os.path.join(folder, "data"))
    log = open(os.path.join(folder, "viewer.log"), "w")
    # The address space of the viewer is capped (QZR_BENCH_CAP_GB, 6 GB), so that a fault ends it rather than the machine.
    cap = int(os.environ.get("QZR_BENCH_CAP_GB", "6")) * 1024 ** 3
    process = subprocess.Popen([viewer, "--model", plant, "--apitcpport", str(port)], env=environment,
                               stdout=subprocess.DEVNULL, stderr=log,
                               preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (cap, cap)))
    deadline = time.time() + 120
    while not ask(port, "GetCameraView", 5).startswith("answered"):
        if time.time() > deadline or process.poll() is not None:
            raise SystemExit("the viewer did not answer")
        time.sleep(0.5)
    before = memory(process.pid)
    held = []
    start = time.time()
    if case == "half":
        size = 16 * 1024 * 1024
        piece = b"x" * (size - 1)
        for _ in range(count):
            try:
                sock = socket.create_connection(("127.0.0.1", port), timeout=30)
                sock.sendall(IDENTIFIER + struct.pack(">i", size) + piece)
                held.append(sock)
            except OSError:
                break
            if process.poll() is not None:
                break
        answer = ask(port) if process.poll() is None else "-"
    elif case == "flood":
        sock = socket.create_connection(("127.0.0.1", port), timeout=30)
        sock.sendall(IDENTIFIER)
        body = b"".join(frame({"Command": "GetCameraView", "RequestId": 1000 + i, "CommandParameters": []})
                        for i in range(count))
        sock.setblocking(False)
        sent = 0
        held.append(sock)
        # The flood goes out while the other client asks; its results are never read.
        while sent < len(body) and time.time() - start < 5:
            try:
                sent += sock.send(body[sent:sent + 65536])
            except BlockingIOError:
                time.sleep(0.01)
        answer = ask(port, "GetCameraView", 60)
    else:
        for _ in range(count):
            try:
                sock = socket.create_connection(("127.0.0.1", port), timeout=30)
                sock.sendall(IDENTIFIER)
                held.append(sock)
            except OSError:
                break
        answer = ask(port, "GetCameraView", 60)
    after = memory(process.pid) if process.poll() is None else {}
    print("%s %d: connections made %d; memory before %s MB, peak %s MB, now %s MB; viewer %s; "
          "another client: %s" % (case, count, len(held), before.get("VmRSS"), after.get("VmHWM", "-"),
                                  after.get("VmRSS", "-"),
                                  "runs" if process.poll() is None else "ended with %s" % process.returncode,
                                  answer))
    for sock in held:
        sock.close()
    process.kill()
    process.wait()
    log.close()
    with open(os.path.join(folder, "viewer.log")) as text:
        lines = [line for line in text if "connection" in line.lower()]
    sys.stdout.write("".join(lines[-5:]))
    subprocess.run(["rm", "-rf", folder])


if __name__ == "__main__":
    main()
