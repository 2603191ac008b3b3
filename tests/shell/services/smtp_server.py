"""A local SMTP server for the mail tests (Debian's python3-aiosmtpd).

Listens on a free loopback port in one of four modes: plain, plain with STARTTLS offered, plain
with STARTTLS offered and then refused, or TLS from the first byte. With --user it requires AUTH
with that login and password. Every message received is written to --out as msg-N.json
(envelope, TLS flag, login, raw content); every AUTH the server is handed adds a line to
--out/auth.log.
Prints "listening on 127.0.0.1:PORT" once ready and ends when its standard input closes.
"""

import argparse
import asyncio
import base64
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--mode", choices=["plain", "starttls", "refusetls", "tls"], default="plain")
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--user")
    ap.add_argument("--password")
    ap.add_argument("--out", required=True)
    args = ap.parse_args()

    context = None
    if args.mode != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)

    class Handler:
        def __init__(self):
            self.count = 0

        async def handle_DATA(self, server, session, envelope):
            self.count += 1
            login = None
            if isinstance(session.auth_data, LoginPassword):
                login = session.auth_data.login.decode("latin-1")
            record = {
                "mail_from": envelope.mail_from,
                "rcpt_tos": envelope.rcpt_tos,
                "tls": server.transport.get_extra_info("ssl_object") is not None,
                "login": login,
                "content": base64.b64encode(envelope.original_content).decode("ascii"),
            }
            path = os.path.join(args.out, "msg-%d.json" % self.count)
            with open(path + ".tmp", "w") as f:
                json.dump(record, f)
            os.replace(path + ".tmp", path)
            return "250 Message accepted"

    def authenticate(server, session, envelope, mechanism, data):
        with open(os.path.join(args.out, "auth.log"), "a") as f:
            f.write("%s tls=%s\n" % (mechanism, server.transport.get_extra_info("ssl_object") is not None))
        ok = (isinstance(data, LoginPassword)
              and data.login == args.user.encode("latin-1")
              and data.password == args.password.encode("latin-1"))
        return AuthResult(success=ok, handled=False, auth_data=data if ok else None)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    handler = Handler()

    class RefusingSmtp(SMTP):
        # Offers STARTTLS in its EHLO answer, then turns it down.
        async def smtp_STARTTLS(self, arg):
            await self.push("454 4.7.0 TLS not available")

    def protocol():
        kind = RefusingSmtp if args.mode == "refusetls" else SMTP
        return kind(handler, hostname="mail.test", loop=loop,
                    tls_context=context if args.mode in ("starttls", "refusetls") else None,
                    auth_required=args.user is not None, auth_require_tls=False,
                    authenticator=authenticate if args.user is not None else None)

    kwargs = {}
    if args.mode == "tls":
        kwargs = {"ssl": context, "ssl_handshake_timeout": 3}
    server = loop.run_until_complete(loop.create_server(protocol, "127.0.0.1", 0, **kwargs))
    port = server.sockets[0].getsockname()[1]

    def stdin_closed():
        if not sys.stdin.buffer.read1(4096):
            loop.stop()

    loop.add_reader(sys.stdin.fileno(), stdin_closed)
    print("listening on 127.0.0.1:%d" % port, flush=True)
    loop.run_forever()


if __name__ == "__main__":
    main()
