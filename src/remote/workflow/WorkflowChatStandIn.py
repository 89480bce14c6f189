"""A loopback stand-in for the workflow server's chat hub, written from the hub's records alone. Run
with /usr/bin/python3 (python3-websockets).

    WorkflowChatStandIn.py RECORD_FILE [--token T] [--refuse] [--tls CERTIFICATE KEY]

It binds one port on 127.0.0.1 and prints "ready <port>" once it listens. The hub lives at /chatHub: the
negotiation (POST /chatHub/negotiate) and the web socket (/chatHub?id=...) with the JSON protocol and
record separators. Every "SendMessage" (user, message) is pushed to every connected client as
"ReceiveMessage" (user, message). With --token, the negotiation needs "Authorization: Bearer T" and the
socket "access_token=T"; with --refuse every negotiation is answered 503; with --tls the port speaks TLS
with that certificate (PEM files). Every request and hub message is appended to RECORD_FILE as one JSON
line.
"""

import argparse
import asyncio
from http import HTTPStatus
import json
import os
import sys
import threading
import urllib.parse
import uuid

import websockets

sys.dont_write_bytecode = True  # HubStandIn is read from the source tree, which stays clean
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from HubStandIn import SEPARATOR, headers_of, hub_messages, run, send, start_front  # noqa: E402


class Hub:
    def __init__(self, args):
        self.args = args
        self.lock = threading.Lock()
        self.connections = set()
        self.sockets = set()
        self.record_file = open(args.record, "a", encoding="utf-8")

    def record(self, **entry):
        with self.lock:
            self.record_file.write(json.dumps(entry) + "\n")
            self.record_file.flush()

    def negotiate(self, method, target, headers):
        url = urllib.parse.urlsplit(target)
        self.record(kind="http", method=method, path=url.path, query=url.query,
                    authorization=headers.get("authorization", ""))
        if method != "POST" or url.path != "/chatHub/negotiate":
            return 404, {"error": "no such resource"}
        if self.args.refuse:
            return 503, {"error": "the hub is not available"}
        if self.args.token and headers.get("authorization", "") != "Bearer " + self.args.token:
            return 401, {"error": "unauthorized"}
        token = uuid.uuid4().hex
        self.connections.add(token)
        return 200, {"negotiateVersion": 1, "connectionId": uuid.uuid4().hex, "connectionToken": token,
                     "availableTransports": [{"transport": "WebSockets", "transferFormats": ["Text"]}]}

    async def process_request(self, path, request_headers):
        url = urllib.parse.urlsplit(path)
        query = dict(urllib.parse.parse_qsl(url.query))
        self.record(kind="hub-socket", path=url.path, query=url.query)
        token_ok = not self.args.token or query.get("access_token") == self.args.token
        if url.path != "/chatHub" or query.get("id") not in self.connections or not token_ok:
            return HTTPStatus(401), [("Content-Type", "text/plain")], b"unauthorized"
        return None

    async def handler(self, socket, path=None):
        self.sockets.add(socket)
        try:
            await self.converse(socket)
        except websockets.exceptions.ConnectionClosed:
            pass
        finally:
            self.sockets.discard(socket)
            self.record(kind="hub-closed")

    async def converse(self, socket):
        async for message in hub_messages(socket, self.record, answer_pings=True):
            invocation = message.get("invocationId")
            if message.get("target") == "SendMessage":
                push = json.dumps({"type": 1, "target": "ReceiveMessage",
                                   "arguments": message.get("arguments", [])[:2]}) + SEPARATOR
                for other in list(self.sockets):
                    try:
                        await other.send(push)
                    except websockets.exceptions.ConnectionClosed:
                        pass
                if invocation is not None:
                    await send(socket, {"type": 3, "invocationId": invocation, "result": None})
            elif invocation is not None:
                await send(socket, {"type": 3, "invocationId": invocation, "error": "Unknown method"})

    async def answer(self, reader, writer, head):
        """A plain request on the front port: the negotiation, answered as JSON."""
        lines = head.split(b"\r\n\r\n", 1)[0].decode("latin-1").split("\r\n")
        method, target = lines[0].split(" ")[:2]
        headers = headers_of(head)
        length = int(headers.get("content-length", "0") or 0)
        body = head.split(b"\r\n\r\n", 1)[1]
        while len(body) < length:
            data = await reader.read(length - len(body))
            if not data:
                break
            body += data
        status, answer = self.negotiate(method, target, headers)
        data = json.dumps(answer).encode()
        writer.write(("HTTP/1.1 %d %s\r\nContent-Type: application/json\r\nContent-Length: %d\r\n"
                      "Connection: close\r\n\r\n" % (status, HTTPStatus(status).phrase, len(data))).encode()
                     + data)
        await writer.drain()
        writer.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("record")
    parser.add_argument("--token", default="")
    parser.add_argument("--refuse", action="store_true")
    parser.add_argument("--tls", nargs=2, metavar=("CERTIFICATE", "KEY"))
    args = parser.parse_args()
    hub = Hub(args)

    async def serve():
        inner = await websockets.serve(hub.handler, "127.0.0.1", 0, process_request=hub.process_request)
        server = await start_front(inner.sockets[0].getsockname()[1], hub.answer, args.tls)
        print("ready %d" % server.sockets[0].getsockname()[1], flush=True)
        await asyncio.Future()

    run(serve)


if __name__ == "__main__":
    main()
