"""A loopback stand-in for the workflow (ticket) server, written from the server's requests and records
alone. Run with /usr/bin/python3 (python3-aiohttp).

    WorkflowStandIn.py RECORD_FILE [--issuer URL] [--related 1,7] [--tickets N] [--upload-fault status|garbage]

It binds one port on 127.0.0.1 and prints "ready <port>" once it listens. Everything lives under /api/:
the reference data (ticketviews, organizations, accounts, templates, codelists, folders), the tickets with
their feeds, ticket updates (PUT tickets, PUT tickets/<id>), document uploads and links, each folder's
project file of its documents (folders/<id>/qzrf); the chat hub at
/chatHub (negotiation and web socket; the socket's token in its query). With --issuer every
request needs a bearer token that the OpenID provider at that address says is active (it asks the
provider's introspection as the client "package-host"); without one it is answered 401 with a bearer
challenge. Every request is appended to RECORD_FILE as one JSON line: method, path, query (as a list of
pairs, in order), content type, whether it carried a bearer token, and its body when it is text; each
uploaded file adds a line "PART" with its name, size, document id and, for a saved-file container, its
entries and info.json as Python's zipfile reads them.
"""

import argparse
import asyncio
import base64
import datetime
import io
import json
import os
import sys
import urllib.parse
import uuid
import zipfile

from aiohttp import ClientSession, WSMsgType, web

SEPARATOR = "\x1e"
INTROSPECTION_CLIENT = "package-host"
INTROSPECTION_SECRET = "package-host-secret"


def is_container(content):
    try:
        with zipfile.ZipFile(io.BytesIO(content)) as archive:
            return "info.json" in archive.namelist()
    except zipfile.BadZipFile:
        return False


def container_info(name, feature_type):
    return {"Identifier": str(uuid.uuid4()), "VersionIdentifier": str(uuid.uuid4()), "Name": name,
            "FeatureType": feature_type, "MajorVersion": 1, "MinorVersion": 0, "ViewerVersion": "",
            "CreatedDate": now()}


def now():
    return datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")


class Server:
    def __init__(self, args):
        self.args = args
        self.record_file = open(args.record, "a", encoding="utf-8")
        self.related = [int(x) for x in args.related.split(",") if x] if args.related else [1]
        self.accounts = [{"AccountId": 1, "DisplayName": "Ann Operator"},
                         {"AccountId": 2, "DisplayName": "Bo Planner"}]
        self.organizations = {"5": {"OrganizationId": 5, "Guid": None, "DisplayName": "Field team",
                                    "ParentOrganizationId": None, "Permission": None}}
        self.code_lists = [{"CodeListId": 11, "Name": "State", "CodeListEntries": [
            {"CodeListEntryId": 3, "CodeListId": 11, "Value": "Open", "HexColor": "#00ff00",
             "CodeListPermissionConstraints": None},
            {"CodeListEntryId": 7, "CodeListId": 11, "Value": "Waiting for parts", "HexColor": "#ffaa00",
             "CodeListPermissionConstraints": None},
            {"CodeListEntryId": 9, "CodeListId": 11, "Value": "Closed", "HexColor": "#888888",
             "CodeListPermissionConstraints": None}]}]
        self.templates = [{"TemplateId": 2, "Name": "Leak report", "Groups": [
            {"Id": None, "Properties": [
                {"Type": 5, "Required": True, "Hidden": False, "DefaultValue": None, "Name": "State",
                 "GroupId": None, "CodeListId": 11, "Parameters": None},
                {"Type": 2, "Required": False, "Hidden": False, "DefaultValue": None, "Name": "Pressure",
                 "GroupId": None, "CodeListId": None, "Parameters": None}]},
            {"Id": "Inspection", "Properties": [
                {"Type": 4, "Required": False, "Hidden": False, "DefaultValue": None, "Name": "Due",
                 "GroupId": "Inspection", "CodeListId": None, "Parameters": None}]}]}]
        self.views = [{"TicketViewId": 1, "Name": "Waiting for parts", "Expression": "State=7",
                       "AssignedAccounts": None, "AssignedOrganizations": None, "IsDefault": False}]
        self.folders = [{"FolderId": 1, "Name": "Plant"}, {"FolderId": 7, "Name": "Unit 7"},
                        {"FolderId": 9, "Name": "Unit 9"}]
        self.tickets = {}
        self.feeds = {}
        self.next_ticket = 100
        self.next_folder = 1000
        self.next_revision = 1
        self.documents = {}
        self.next_document = 1
        self.chat_tokens = set()
        self.chat_sockets = set()
        self.add_ticket("Leaking flange", 7, {"State": 3, "Pressure": 12})
        self.add_ticket("Valve stuck", 9, {"State": 7})
        for i in range(args.tickets):
            self.add_ticket("Ticket %d" % i, 7, {"State": 3})

    def add_ticket(self, name, parent, properties, owner=1):
        ticket_id = self.next_ticket
        self.next_ticket += 1
        folder = self.next_folder
        self.next_folder += 1
        stamp = now()
        self.tickets[ticket_id] = {
            "TicketId": ticket_id, "ParentFolderId": parent, "FolderId": folder, "Name": name,
            "OwnerAccountId": owner, "CreatedDate": stamp, "LastChangeDate": stamp, "Confidential": False,
            "TemplateId": 2, "LastChangeAccountId": 1, "CreatedAccountId": 1, "LastPreviewId": None,
            "AccountStakeholders": [], "OrganizationStakeholders": [], "ModelUrl": None,
            "Properties": dict(properties)}
        self.feeds[ticket_id] = [self.revision("Created", name, owner, properties)]
        return self.tickets[ticket_id]

    def revision(self, description, name, owner, properties):
        revision_id = self.next_revision
        self.next_revision += 1
        return {"RevisionId": revision_id, "ChangedName": name, "ChangedOwnerAccountId": owner,
                "Description": description, "CreatedDate": now(), "Account": self.accounts[0],
                "RevisionAccountStakeholder": None, "RevisionOrganizationStakeholder": None,
                "Properties": properties, "DocumentLinks": None, "ReferenceLinks": None,
                "ChangeSetLinks": None}

    def record(self, **entry):
        self.record_file.write(json.dumps(entry) + "\n")
        self.record_file.flush()

    async def token_active(self, request):
        header = request.headers.get("Authorization", "")
        # The chat's web socket carries its token in the query.
        if request.path == "/chatHub" and "access_token" in request.query:
            header = "Bearer " + request.query["access_token"]
        if not header.startswith("Bearer ") or len(header) <= 7:
            return False
        if not self.args.issuer:
            return True
        basic = base64.b64encode(("%s:%s" % (INTROSPECTION_CLIENT, INTROSPECTION_SECRET)).encode()).decode()
        async with ClientSession() as session:
            async with session.post(self.args.issuer + "/token/introspection", data={"token": header[7:]},
                                    headers={"Authorization": "Basic " + basic}) as answer:
                if answer.status != 200:
                    return False
                body = await answer.json()
                return bool(body.get("active"))

    @web.middleware
    async def gate(self, request, handler):
        content_type = request.headers.get("Content-Type", "")
        # A multipart body is left to its handler's reader, which cannot read it again once read here.
        body = b"" if content_type.startswith("multipart/") else await request.read()
        raw_query = request.raw_path.split("?", 1)[1] if "?" in request.raw_path else ""
        entry = {"method": request.method, "path": request.path,
                 "query": urllib.parse.parse_qsl(raw_query, keep_blank_values=True),
                 "raw_query": raw_query, "content_type": content_type,
                 "bearer": request.headers.get("Authorization", "").startswith("Bearer ")}
        if not content_type.startswith("multipart/"):
            entry["body"] = body.decode("utf-8", "replace")
        else:
            entry["body_size"] = request.content_length or 0
        self.record(**entry)
        if not await self.token_active(request):
            return web.Response(status=401, headers={"WWW-Authenticate": "Bearer"}, text="")
        return await handler(request)

    def ticket_answer(self, ticket_id):
        ticket = self.tickets.get(ticket_id)
        if ticket is None:
            raise web.HTTPNotFound(text="no such ticket")
        return ticket

    async def identity(self, request):
        return web.json_response({"name": "signed in"})

    async def ticket_views(self, request):
        return web.json_response(self.views)

    async def set_default(self, request):
        view_id = int(request.match_info["id"])
        for view in self.views:
            view["IsDefault"] = view["TicketViewId"] == view_id
        return web.json_response(None)

    async def list_tickets(self, request):
        pairs = urllib.parse.parse_qsl(request.query_string)
        allowed = [int(v) for k, v in pairs if k == "allowedFolder"]
        # Any other parameter is a condition of the view's expression on a property of the tickets.
        conditions = [(k, v) for k, v in pairs if k not in ("details", "allowedFolder")]
        # Folder 1 is the plant's top folder: it allows every ticket.
        tickets = [t for t in self.tickets.values()
                   if not allowed or 1 in allowed or t["ParentFolderId"] in allowed]
        tickets = [t for t in tickets if all(str(t["Properties"].get(k)) == v for k, v in conditions)]
        return web.json_response(tickets)

    async def get_ticket(self, request):
        return web.json_response(self.ticket_answer(int(request.match_info["id"])))

    async def get_feed(self, request):
        ticket_id = int(request.match_info["id"])
        self.ticket_answer(ticket_id)
        return web.json_response(self.feeds[ticket_id])

    async def put_ticket(self, request):
        try:
            update = json.loads(await request.text())
            sent = update["Ticket"]
        except (ValueError, KeyError, TypeError):
            return web.json_response({"Properties": [], "IsValid": False}, status=400)
        if not sent.get("Name"):
            return web.json_response({"Properties": [{"IsValid": False, "Property": {
                "Type": 1, "Required": True, "Hidden": False, "DefaultValue": None, "Name": "Name",
                "GroupId": None, "CodeListId": None, "Parameters": None}, "ErrorType": 0,
                "Message": "The field is required"}], "IsValid": False}, status=400)
        ticket_id = request.match_info.get("id")
        if ticket_id is None:
            ticket = self.add_ticket(sent["Name"], sent.get("ParentFolderId", 0), sent.get("Properties") or {},
                                     sent.get("OwnerAccountId", 0))
        else:
            ticket = self.ticket_answer(int(ticket_id))
            before = dict(ticket)
            for key in ("Name", "OwnerAccountId", "ParentFolderId", "TemplateId", "Confidential",
                        "AccountStakeholders", "OrganizationStakeholders"):
                if key in sent:
                    ticket[key] = sent[key]
            changed = {k: v for k, v in (sent.get("Properties") or {}).items()
                       if before["Properties"].get(k) != v}
            ticket["Properties"] = dict(sent.get("Properties") or {})
            ticket["LastChangeDate"] = now()
            self.feeds[ticket["TicketId"]].append(self.revision(
                update.get("Description") or "", sent["Name"] if sent["Name"] != before["Name"] else None,
                None, changed))
        return web.json_response({"Description": update.get("Description"), "Ticket": ticket,
                                  "DocumentLinks": None, "ReferenceLinks": None, "ChangeSetLinks": None})

    async def related_folders(self, request):
        return web.json_response(self.related)

    async def list_folders(self, request):
        return web.json_response(self.folders)

    async def file_container(self, request):
        # The folder's project file: one folder whose content is the document mapping, holding the newest
        # version of each document of the folder, a saved-file container as a nested container and
        # anything else as a file.
        folder = int(request.match_info["id"])
        newest = {}
        for document_id, (name, content, owner) in sorted(self.documents.items()):
            if owner == folder:
                newest[name] = (document_id, content)
        if not newest:
            return web.Response(status=404, text="the ticket has no saved objects")
        mapping = {"Files": {}, "Containers": {}}
        for name, (document_id, content) in newest.items():
            mapping["Containers" if is_container(content) else "Files"][str(document_id)] = name
        attached = io.BytesIO()
        with zipfile.ZipFile(attached, "w") as archive:
            archive.writestr("info.json", json.dumps(container_info("Attachments", 14)))
            archive.writestr("content.json", json.dumps(mapping))
            for name, (document_id, content) in newest.items():
                if not is_container(content):
                    archive.writestr("files/" + name, content)
            for name, (document_id, content) in newest.items():
                if is_container(content):
                    archive.writestr("containers/" + name, content)
        project = io.BytesIO()
        with zipfile.ZipFile(project, "w") as archive:
            archive.writestr("info.json", json.dumps(container_info("Folder %d" % folder, 21)))
            archive.writestr("content.json", "{}")
            archive.writestr("containers/Attachments", attached.getvalue())
        return web.Response(body=project.getvalue(), content_type="application/octet-stream")

    async def upload(self, request):
        folder = int(request.match_info["folder"])
        if self.args.upload_fault == "status":
            return web.Response(status=500, text="disk full")
        if self.args.upload_fault == "garbage":
            return web.Response(status=200, text="<html>maintenance</html>", content_type="text/html")
        results = []
        reader = await request.multipart()
        async for part in reader:
            if part.filename is None:
                continue
            content = await part.read()
            described = {"method": "PART", "path": request.path, "filename": part.filename,
                         "size": len(content), "entries": None, "info": None}
            if is_container(content):
                with zipfile.ZipFile(io.BytesIO(content)) as archive:
                    described["entries"] = archive.namelist()
                    described["info"] = json.loads(archive.read("info.json"))
            document_id = self.next_document
            self.next_document += 1
            described["document"] = document_id
            self.record(**described)
            self.documents[document_id] = (part.filename, bytes(content), folder)
            results.append({"DocumentVersion": {
                "DocumentVersionId": document_id, "DocumentId": document_id, "Version": 1,
                "Name": part.filename, "Description": "", "AccountId": 1, "FileContent": None,
                "FileSize": len(content), "Thumbnail": None, "Link": None, "ContainerType": None},
                "ResultType": 0, "Skipped": False})
        return web.json_response(results)

    async def document_link(self, request):
        version = int(request.match_info["id"])
        if version not in self.documents:
            raise web.HTTPNotFound(text="no such document")
        name = self.documents[version][0]
        return web.json_response({"Name": name, "DocumentId": version, "Version": 1,
                                  "DocumentVersionId": version, "Type": None,
                                  "DownloadUrl": "files/%d" % version, "QzrUrl": "", "HasPreview": False})

    async def document_file(self, request):
        version = int(request.match_info["id"])
        if version not in self.documents:
            raise web.HTTPNotFound(text="no such document")
        return web.Response(body=self.documents[version][1], content_type="application/octet-stream")


    # The chat hub: negotiation, then the web socket with the JSON protocol and record separators; every
    # "SendMessage" (user, message) goes to every connected client as "ReceiveMessage".
    async def chat_negotiate(self, request):
        token = uuid.uuid4().hex
        self.chat_tokens.add(token)
        return web.json_response({"negotiateVersion": 1, "connectionId": uuid.uuid4().hex,
                                  "connectionToken": token,
                                  "availableTransports": [{"transport": "WebSockets", "transferFormats": ["Text"]}]})

    async def chat_socket(self, request):
        if request.query.get("id") not in self.chat_tokens:
            raise web.HTTPUnauthorized(text="unknown connection")
        socket = web.WebSocketResponse()
        await socket.prepare(request)
        self.chat_sockets.add(socket)
        buffer, handshaken = "", False
        try:
            async for frame in socket:
                if frame.type != WSMsgType.TEXT:
                    break
                buffer += frame.data
                while SEPARATOR in buffer:
                    text, buffer = buffer.split(SEPARATOR, 1)
                    message = json.loads(text)
                    if not handshaken:
                        handshaken = True
                        await socket.send_str("{}" + SEPARATOR)
                    elif message.get("type") == 6:
                        await socket.send_str(json.dumps({"type": 6}) + SEPARATOR)
                    elif message.get("type") == 1 and message.get("target") == "SendMessage":
                        push = json.dumps({"type": 1, "target": "ReceiveMessage",
                                           "arguments": message.get("arguments", [])[:2]}) + SEPARATOR
                        for other in list(self.chat_sockets):
                            if not other.closed:
                                await other.send_str(push)
        finally:
            self.chat_sockets.discard(socket)
        return socket


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("record")
    parser.add_argument("--issuer", default="")
    parser.add_argument("--related", default="1")
    parser.add_argument("--tickets", type=int, default=0)
    parser.add_argument("--upload-fault", choices=["", "status", "garbage"], default="")
    args = parser.parse_args()
    server = Server(args)
    app = web.Application(middlewares=[server.gate], client_max_size=64 * 1024 * 1024)
    api = [
        web.get("/api/identity", server.identity),
        web.get("/api/ticketviews", server.ticket_views),
        web.post("/api/ticketviews/setdefault/{id:\\d+}", server.set_default),
        web.get("/api/organizations", lambda r: web.json_response(server.organizations)),
        web.get("/api/accounts", lambda r: web.json_response(server.accounts)),
        web.get("/api/templates", lambda r: web.json_response(server.templates)),
        web.get("/api/codelists", lambda r: web.json_response(server.code_lists)),
        web.get("/api/folders/related", server.related_folders),
        web.get("/api/folders", server.list_folders),
        web.get("/api/folders/{id:\\d+}/qzrf", server.file_container),
        web.get("/api/tickets", server.list_tickets),
        web.put("/api/tickets", server.put_ticket),
        web.get("/api/tickets/{id:\\d+}", server.get_ticket),
        web.put("/api/tickets/{id:\\d+}", server.put_ticket),
        web.get("/api/tickets/{id:\\d+}/feed", server.get_feed),
        web.post("/api/documents/{folder:\\d+}", server.upload),
        web.get("/api/documents/link/{id:\\d+}", server.document_link),
        web.get("/files/{id:\\d+}", server.document_file),
        web.post("/chatHub/negotiate", server.chat_negotiate),
        web.get("/chatHub", server.chat_socket),
    ]
    app.add_routes(api)

    async def run():
        runner = web.AppRunner(app)
        await runner.setup()
        site = web.TCPSite(runner, "127.0.0.1", 0)
        await site.start()
        port = site._server.sockets[0].getsockname()[1]
        print("ready %d" % port, flush=True)
        # The test that started it may end without stopping it (a crash): then it goes too.
        parent = os.getppid()
        while os.getppid() == parent:
            await asyncio.sleep(1)

    try:
        asyncio.run(run())
    except KeyboardInterrupt:
        sys.exit(0)


if __name__ == "__main__":
    main()
