# A CardDAV server of the simplest kind, for the sync's tests: members kept
# in memory, PROPFIND (Depth 1) with their ETags, GET, PUT and DELETE with
# If-Match / If-None-Match, addressbook-multiget, and no sync-collection
# (the REPORT is refused), so the sync must fall back on the ETags.
# Usage: etag_only_server.py PORT LOG
import hashlib, http.server, re, sys

port, log = int(sys.argv[1]), open(sys.argv[2], "a", buffering=1)
members = {}  # path -> (etag, body)

def etag_of(body):
    return '"%s"' % hashlib.sha1(body.encode()).hexdigest()

class Handler(http.server.BaseHTTPRequestHandler):
    def answer(self, code, body="", kind="application/xml; charset=utf-8", etag=None):
        data = body.encode()
        self.send_response(code)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(data)))
        if etag:
            self.send_header("ETag", etag)
        self.end_headers()
        self.wfile.write(data)

    def body(self):
        return self.rfile.read(int(self.headers.get("Content-Length", 0))).decode()

    def response(self, path, props):
        return ("<D:response><D:href>%s</D:href><D:propstat><D:prop>%s</D:prop>"
                "<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>" % (path, props))

    def multistatus(self, inner):
        self.answer(207, '<?xml version="1.0"?><D:multistatus xmlns:D="DAV:" '
                    'xmlns:C="urn:ietf:params:xml:ns:carddav">%s</D:multistatus>' % inner)

    def do_PROPFIND(self):
        self.body()
        log.write("PROPFIND %s\n" % self.path)
        inner = self.response(self.path, "<D:resourcetype><D:collection/><C:addressbook/></D:resourcetype>")
        for path, (etag, _) in sorted(members.items()):
            if path.startswith(self.path):
                inner += self.response(path, "<D:getetag>%s</D:getetag><D:resourcetype/>" % etag)
        self.multistatus(inner)

    def do_REPORT(self):
        body = self.body()
        log.write("REPORT %s\n" % ("multiget" if "multiget" in body else "sync-collection"))
        if "multiget" not in body:
            return self.answer(403, "no sync-collection here", "text/plain")
        inner = ""
        for href in re.findall(r"<d:href>([^<]*)</d:href>", body, re.I):
            if href in members:
                etag, card = members[href]
                data = card.replace("&", "&amp;").replace("<", "&lt;")
                inner += self.response(href, "<D:getetag>%s</D:getetag><C:address-data>%s</C:address-data>"
                                       % (etag, data))
        self.multistatus(inner)

    def do_GET(self):
        log.write("GET %s\n" % self.path)
        if self.path not in members:
            return self.answer(404)
        etag, card = members[self.path]
        self.answer(200, card, "text/vcard", etag)

    def precondition_failed(self):
        have = members.get(self.path)
        if self.headers.get("If-None-Match") == "*" and have:
            return True
        match = self.headers.get("If-Match")
        return match is not None and (not have or (match != "*" and match != have[0]))

    def do_PUT(self):
        card = self.body()
        log.write("PUT %s\n" % self.path)
        if self.precondition_failed():
            return self.answer(412)
        members[self.path] = (etag_of(card), card)
        self.answer(201, "", "text/plain", members[self.path][0])

    def do_DELETE(self):
        log.write("DELETE %s\n" % self.path)
        if self.precondition_failed():
            return self.answer(412)
        members.pop(self.path, None)
        self.answer(204)

    def log_message(self, *args):
        pass

http.server.HTTPServer(("127.0.0.1", port), Handler).serve_forever()
