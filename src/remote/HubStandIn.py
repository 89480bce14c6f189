"""What the loopback stand-ins of the remote services' hubs share (signalling/SignalingStandIn.py and
workflow/WorkflowChatStandIn.py): the hub protocol's messages on a web socket (JSON records ended by a
record separator, the handshake answered), and the one port in front that hands web-socket upgrades to the
hub's own port and every other request to the stand-in's handler, plain or with TLS.
"""

import asyncio
import json
import ssl

SEPARATOR = "\x1e"


async def send(socket, message):
    await socket.send(json.dumps(message) + SEPARATOR)


async def hub_messages(socket, record, answer_pings=False):
    """The messages of one hub socket after its handshake, each recorded as kind "hub": the handshake is
    answered with an empty record, pings (type 6) are answered in kind when `answer_pings`, and only the
    invocations (type 1) are handed on."""
    buffer = ""
    handshaken = False
    async for frame in socket:
        buffer += frame
        while SEPARATOR in buffer:
            text, buffer = buffer.split(SEPARATOR, 1)
            message = json.loads(text)
            record(kind="hub", message=message)
            if not handshaken:
                handshaken = True
                await socket.send("{}" + SEPARATOR)
                continue
            if answer_pings and message.get("type") == 6:
                await send(socket, {"type": 6})
                continue
            if message.get("type") != 1:
                continue
            yield message


async def pipe(reader, writer):
    try:
        while True:
            data = await reader.read(65536)
            if not data:
                break
            writer.write(data)
            await writer.drain()
    except (ConnectionError, asyncio.CancelledError):
        pass
    finally:
        writer.close()


async def relay(reader, writer, head, port):
    """The connection, whose request head has been read, carried on to a port of this machine."""
    inner_reader, inner_writer = await asyncio.open_connection("127.0.0.1", port)
    inner_writer.write(head)
    await asyncio.gather(pipe(reader, inner_writer), pipe(inner_reader, writer))


def headers_of(head):
    """The headers of a request head, their names in lower case."""
    headers = {}
    for line in head.split(b"\r\n\r\n", 1)[0].decode("latin-1").split("\r\n")[1:]:
        name, _, value = line.partition(":")
        headers[name.strip().lower()] = value.strip()
    return headers


async def start_front(hub_port, serve_plain, tls_files=None):
    """The front port on 127.0.0.1: a web-socket upgrade goes on to `hub_port`, any other request to
    `serve_plain(reader, writer, head)`; with `tls_files` (certificate and key, PEM) the port speaks TLS."""

    async def serve(reader, writer):
        head = b""
        while b"\r\n\r\n" not in head:
            data = await reader.read(4096)
            if not data:
                writer.close()
                return
            head += data
        if headers_of(head).get("upgrade", "").lower() == "websocket":
            await relay(reader, writer, head, hub_port)
        else:
            await serve_plain(reader, writer, head)

    tls = None
    if tls_files:
        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.load_cert_chain(tls_files[0], tls_files[1])
    return await asyncio.start_server(serve, "127.0.0.1", 0, ssl=tls)


def run(main):
    """Runs the stand-in's coroutine until the process is interrupted."""
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        pass
