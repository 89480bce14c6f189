"""A loopback stand-in for the signalling service, its hub and the identity server a streaming instance
talks to, written from the service's records alone. Run with /usr/bin/python3 (python3-websockets).

    SignalingStandIn.py RECORD_FILE [--auth oidc|anonymous|refuse] [--secret S] [--token-seconds N]
                        [--tls CERTIFICATE KEY] [--drop-hub-after-ice]

It binds two ports on 127.0.0.1 and prints "ready <http port> <hub port>" once both listen:
- the http port: the REST signalling service (PUT/DELETE /signaling, offers, answers, candidates, the
  peer status, /IceServers, /AuthenticationSettings) and the identity server under /identity (discovery
  and the client-credentials grant for the client "signaling-api");
- the hub port: the same service, with the hub's negotiation (POST /sighub/qzr/negotiate) and its web
  socket (/sighub/qzr?id=...), the JSON protocol with record separators; a request that asks for a web
  socket goes to the hub, every other to the REST service.
With --tls the hub port speaks TLS with that certificate (PEM files). With --drop-hub-after-ice the
hub cuts the first instance's socket off right after it has answered its first ICE configuration request.
Every request and hub message is appended to RECORD_FILE as one JSON line.

For a browser on the http port, under /browser/: the page (/browser/) that asks for the instance's video
and reports what it receives, the offer it posts (pushed to the instances on the hub), the instance's
answer and candidates it polls, and its reports (recorded as "browser-report").
"""

import argparse
import asyncio
import http.server
from http import HTTPStatus
import json
import os
import secrets
import socket
import sys
import threading
import urllib.parse
import uuid

import websockets

sys.dont_write_bytecode = True  # HubStandIn is read from the source tree, which stays clean
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from HubStandIn import SEPARATOR, hub_messages, relay, run, send, start_front  # noqa: E402
CLIENT_ID = "signaling-api"
SCOPE = "tav_api"


class State:
    def __init__(self, args):
        self.args = args
        self.lock = threading.Lock()
        self.tokens = set()
        self.connections = set()
        self.http_port = 0
        self.hub_port = 0
        self.record_file = open(args.record, "a", encoding="utf-8")
        # The hub's sockets and their loop, for the offers a browser posts.
        self.loop = None
        self.hub_sockets = set()
        self.answers = {}
        self.candidates = {}
        self.dropped = False

    def push(self, message):
        """Sends a hub message to every instance on the hub; from any thread."""
        with self.lock:
            sockets = list(self.hub_sockets)
        for socket in sockets:
            asyncio.run_coroutine_threadsafe(socket.send(json.dumps(message) + SEPARATOR), self.loop)

    def record(self, **entry):
        with self.lock:
            self.record_file.write(json.dumps(entry) + "\n")
            self.record_file.flush()

    def authority(self):
        if self.args.auth == "anonymous":
            return ""
        return "http://127.0.0.1:%d/identity" % self.http_port

    def token_valid(self, token):
        if self.args.auth == "anonymous":
            return True
        with self.lock:
            return token in self.tokens


def ice_config():
    return {"config": {"sdpSemantics": "unified-plan",
                       "iceServers": [{"urls": ["stun:127.0.0.1:3478"], "username": "",
                                       "credential": "", "credentialType": "Password"}]},
            "errorMessage": None}


class Http(http.server.BaseHTTPRequestHandler):
    state = None

    def log_message(self, *args):
        pass

    def answer(self, status, body=None, content_type="application/json"):
        data = b"" if body is None else (body if isinstance(body, bytes) else json.dumps(body).encode())
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def handle_any(self):
        state = self.state
        length = int(self.headers.get("Content-Length", "0") or 0)
        body = self.rfile.read(length).decode("utf-8") if length else ""
        url = urllib.parse.urlsplit(self.path)
        headers = [[name, value] for name, value in self.headers.items()]
        state.record(kind="http", method=self.command, path=url.path, query=url.query, headers=headers, body=body)
        issuer = state.authority()
        if url.path.startswith("/browser/"):
            return self.browser(url, body)
        if url.path == "/identity/.well-known/openid-configuration":
            return self.answer(200, {"issuer": issuer, "authorization_endpoint": issuer + "/auth",
                                     "token_endpoint": issuer + "/token", "jwks_uri": issuer + "/jwks"})
        if url.path == "/identity/token" and self.command == "POST":
            form = dict(urllib.parse.parse_qsl(body))
            if (state.args.auth == "refuse" or form.get("grant_type") != "client_credentials"
                    or form.get("client_id") != CLIENT_ID or form.get("client_secret") != state.args.secret
                    or form.get("scope") != SCOPE):
                return self.answer(400, {"error": "invalid_client"})
            token = secrets.token_urlsafe(24)
            with state.lock:
                state.tokens.add(token)
            return self.answer(200, {"access_token": token, "token_type": "Bearer",
                                     "expires_in": state.args.token_seconds})
        if url.path.endswith("/AuthenticationSettings"):
            return self.answer(200, {"authority": issuer})
        if url.path == "/sighub/qzr/negotiate" and self.command == "POST":
            bearer = self.headers.get("Authorization", "")
            if not state.token_valid(bearer[7:] if bearer.startswith("Bearer ") else ""):
                return self.answer(401, {"error": "unauthorized"})
            token = uuid.uuid4().hex
            with state.lock:
                state.connections.add(token)
            return self.answer(200, {"negotiateVersion": 1, "connectionId": uuid.uuid4().hex,
                                     "connectionToken": token,
                                     "availableTransports": [{"transport": "WebSockets",
                                                              "transferFormats": ["Text"]}]})
        # The REST service needs the token like the hub does.
        bearer = self.headers.get("Authorization", "")
        if not state.token_valid(bearer[7:] if bearer.startswith("Bearer ") else ""):
            return self.answer(401, {"errorMessage": "unauthorized"})
        if url.path == "/signaling" and self.command == "PUT":
            session = self.headers.get("streamingConnectionId") or uuid.uuid4().hex
            return self.answer(200, {"sessionId": session, "maxIdleTime": 60, "errorMessage": None})
        if url.path == "/signaling" and self.command == "DELETE":
            return self.answer(200)
        if url.path == "/IceServers":
            return self.answer(200, ice_config())
        if url.path == "/signaling/offer" and self.command == "GET":
            return self.answer(200, {"offers": [{"connectionId": "c0ffee00-1", "sdp": "v=0"}]})
        if url.path == "/signaling/candidate" and self.command == "GET":
            return self.answer(200, {"candidates": []})
        if url.path == "/signaling/answer" and self.command == "GET":
            return self.answer(200, {"connectionId": "", "sdp": ""})
        if url.path.startswith("/signaling/") and self.command == "POST":
            return self.answer(200)
        return self.answer(404, {"errorMessage": "no such resource"})

    def browser(self, url, body):
        state = self.state
        query = dict(urllib.parse.parse_qsl(url.query))
        if url.path == "/browser/" and self.command == "GET":
            with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "StreamingTestPage.html"),
                      "rb") as page:
                return self.answer(200, page.read(), "text/html; charset=utf-8")
        if url.path == "/browser/offer" and self.command == "POST":
            offer = json.loads(body)
            state.push({"type": 1, "target": "GetOffer",
                        "arguments": [{"connectionId": offer["connectionId"], "sdp": offer["sdp"]}]})
            return self.answer(200, {})
        if url.path == "/browser/candidate" and self.command == "POST":
            candidate = json.loads(body)
            state.push({"type": 1, "target": "GetCandidate",
                        "arguments": [{"connectionId": candidate["connectionId"],
                                       "candidates": [{"candidate": candidate["candidate"], "sdpMid": "",
                                                       "sdpMLineIndex": candidate["sdpMLineIndex"]}]}]})
            return self.answer(200, {})
        if url.path == "/browser/answer" and self.command == "GET":
            with state.lock:
                return self.answer(200, {"sdp": state.answers.get(query.get("id"))})
        if url.path == "/browser/candidates" and self.command == "GET":
            with state.lock:
                return self.answer(200, list(state.candidates.get(query.get("id"), [])))
        if url.path == "/browser/report" and self.command == "POST":
            state.record(kind="browser-report", report=json.loads(body))
            return self.answer(200, {})
        return self.answer(404, {"errorMessage": "no such resource"})

    do_GET = do_PUT = do_POST = do_DELETE = handle_any


def hub_server(state):

    async def process_request(path, request_headers):
        url = urllib.parse.urlsplit(path)
        headers = [[name, value] for name, value in request_headers.raw_items()]
        query = dict(urllib.parse.parse_qsl(url.query))
        state.record(kind="hub-socket", path=url.path, query=url.query, headers=headers)
        with state.lock:
            known = query.get("id") in state.connections
        if url.path != "/sighub/qzr" or not known or not state.token_valid(query.get("access_token", "")):
            return HTTPStatus(401), [("Content-Type", "text/plain")], b"unauthorized"
        return None

    async def handler(socket, path):
        with state.lock:
            state.hub_sockets.add(socket)
        try:
            await converse(socket)
        except websockets.exceptions.ConnectionClosed:
            state.record(kind="hub-closed", clean=False)
        finally:
            with state.lock:
                state.hub_sockets.discard(socket)

    async def converse(socket):
        async for message in hub_messages(socket, state.record):
            target = message.get("target")
            arguments = message.get("arguments", [])
            invocation = message.get("invocationId")
            result = None
            if target == "CreateSession":
                request = arguments[0] if arguments else {}
                session = request.get("streamingConnectionId") or uuid.uuid4().hex
                result = {"sessionId": session, "maxIdleTime": 60, "errorMessage": None}
            elif target == "IceServers":
                result = ice_config()
            elif target == "PostAnswer" and len(arguments) == 2:
                with state.lock:
                    state.answers[arguments[1]["connectionId"]] = arguments[1]["sdp"]
            elif target == "PostCandidate" and len(arguments) == 2:
                with state.lock:
                    state.candidates.setdefault(arguments[1]["connectionId"], []).append(
                        {"candidate": arguments[1]["candidate"],
                         "sdpMLineIndex": arguments[1]["sdpMLineIndex"]})
            if invocation is not None and target in state.args.mute:
                continue
            if invocation is not None:
                if target in ("PostAnswer", "PostCandidate", "UpdatePeerStatus", "RemoteLogMessage",
                              "DeleteSession"):
                    await send(socket, {"type": 3, "invocationId": invocation})
                elif target in ("CreateSession", "IceServers"):
                    await send(socket, {"type": 3, "invocationId": invocation, "result": result})
                else:
                    await send(socket, {"type": 3, "invocationId": invocation,
                                        "error": "Unknown method " + str(target)})
            if target == "IceServers" and state.args.drop_hub_after_ice and not state.dropped:
                state.dropped = True
                state.record(kind="hub-dropped")
                socket.transport.close()
                return
            if target == "CreateSession":
                await send(socket, {"type": 1, "target": "GetRemoteLogMessage",
                                    "arguments": [{"message": "welcome", "Code": "200", "LogLevel": 2}]})
                await send(socket, {"type": 1, "target": "GetOffer",
                                    "arguments": [{"connectionId": "c0ffee00-1", "sdp": "v=0"}]})
                if state.args.command:
                    await send(socket, {"type": 1, "target": "GetQzrApiCommand",
                                        "arguments": [state.args.command]})

    return websockets.serve(handler, "127.0.0.1", 0, process_request=process_request)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("record")
    parser.add_argument("--auth", default="oidc", choices=["oidc", "anonymous", "refuse"])
    parser.add_argument("--secret", default="stand-in-secret")
    parser.add_argument("--token-seconds", type=int, default=3600)
    parser.add_argument("--mute", action="append", default=[], help="a hub method the hub never answers")
    parser.add_argument("--command", help="an API command message the hub pushes after the session is made")
    parser.add_argument("--tls", nargs=2, metavar=("CERTIFICATE", "KEY"), help="the hub port speaks TLS")
    parser.add_argument("--drop-hub-after-ice", action="store_true")
    args = parser.parse_args()
    state = State(args)

    Http.state = state
    web = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Http)
    state.http_port = web.server_address[1]
    threading.Thread(target=web.serve_forever, daemon=True).start()

    async def serve():
        state.loop = asyncio.get_running_loop()
        hub = await hub_server(state)

        async def to_http(reader, writer, head):
            await relay(reader, writer, head, state.http_port)

        server = await start_front(hub.sockets[0].getsockname()[1], to_http, args.tls)
        state.hub_port = server.sockets[0].getsockname()[1]
        print("ready %d %d" % (state.http_port, state.hub_port), flush=True)
        await asyncio.Future()

    run(serve)


if __name__ == "__main__":
    main()
