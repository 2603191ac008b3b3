/*
 * Turns the command line into an Options record in one pass over argv, and holds the help text.
 * Small parsers convert single values and just report success or failure, while ParseOptions words
 * the error. It writes values into the record as it goes and stops at the first bad argument, so
 * after a non-empty result the record is half filled. A plain setting given twice keeps the last
 * value, repeatable options append, and a second server list replaces the first. Checks that need
 * files, the code page or two options together happen later, in Server::Listen.
 */
#include "quoteserver/options.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>

namespace kh::qs {

namespace {

// Succeeds only when the whole text is one number that fits T, so the width of the target is
// itself a range check: 70000 into a uint16_t fails, and so does -1 into an unsigned type.
// from_chars takes no leading blank or plus sign and ignores the locale. For "12x" it stores 12
// and stops at the x, so out may be changed although the result is false.
template <class T>
bool ParseInt(std::string_view s, T& out)
{
    if (s.empty())
        return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Only loopback addresses are served and handed out.
bool IsLoopbackName(std::string_view s)
{
    return s == "127.0.0.1" || s == "localhost";
}

// Splits at the first colon, so a password may hold colons itself: "demo:a:b" gives login demo and
// password a:b. The login must not be empty, the password may be.
bool ParseAccount(std::string_view s, Account& out)
{
    const size_t colon = s.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    out.login = std::string(s.substr(0, colon));
    out.password = std::string(s.substr(colon + 1));
    // The login travels in a 16-byte field; a full field has no NUL.
    return out.login.size() <= 16 && out.login.find('\0') == std::string::npos;
}

// TYPE:COUNT[:HEX]
bool ParseRepeat(std::string_view s, RepeatOption& out)
{
    // "17:5:00000000" has its colons at 2 and 4, so the count is the 4 - 2 - 1 = 1 character at 3
    // and the payload is four zero bytes. In "82:20000" the second search finds nothing and the
    // count runs to the end.
    const size_t first = s.find(':');
    if (first == std::string_view::npos)
        return false;
    const size_t second = s.find(':', first + 1);
    const std::string_view count = s.substr(first + 1, second == std::string_view::npos ? second : second - first - 1);
    if (!ParseInt(s.substr(0, first), out.type) || out.type < 1 || out.type > 255 || !ParseInt(count, out.count)
        || out.count < 1 || out.count > 1'000'000)
        return false;
    if (second == std::string_view::npos)
        return true;
    const std::string_view hex = s.substr(second + 1);
    // Two digits make a byte, so an odd number of them is refused; the upper limit is 2 * 65533 =
    // 131066 digits. Nothing after the second colon is accepted and means an empty payload.
    if (hex.size() % 2 != 0 || hex.size() > 2 * kMaxRepeatPayload)
        return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
        uint8_t b = 0;
        auto [p, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, b, 16);
        // from_chars stops at the first character that is not a hex digit and still reports
        // success if it has read one, so "1g" is caught by the pointer alone.
        if (ec != std::errc() || p != hex.data() + i + 2)
            return false;
        out.payload.push_back(b);
    }
    return true;
}

} // namespace

// Option names must match exactly and values are separate arguments, so "--port=5" is an unknown
// option. Asking for help does not end the loop: a bad argument after it is still reported.
std::string ParseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // Moves i onto the argument after the option, so the loop does not read it as an option
        // again. It takes whatever stands there, even text that begins with two dashes: "--news
        // --verbose" names a file called --verbose. With no argument left it returns false and v
        // stays empty.
        auto value = [&](std::string_view& v) {
            if (i + 1 >= argc)
                return false;
            v = argv[++i];
            return true;
        };
        std::string_view v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--blast") {
            o.blast = true;
        } else if (a == "--message6") {
            o.message6 = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--login-again") {
            o.loginAgain = true;
        } else if (a == "--after-login") {
            // The new entry is created as the argument of ParseRepeat, after value() has
            // succeeded. A text that fails to parse leaves its partly filled entry in the list, so
            // the list must not be used after an error.
            if (!value(v) || !ParseRepeat(v, o.afterLogin.emplace_back()))
                return "--after-login takes TYPE:COUNT[:HEX] (type 1..255, count 1..1000000, payload at most 65533 "
                       "bytes)";
        } else if (a == "--prompt") {
            if (!value(v) || !ParseInt(v, o.prompt) || (o.prompt != 4 && o.prompt != 19))
                return "--prompt takes 4 or 19";
        } else if (a == "--ticker-records") {
            o.tickerRecords = true;
        } else if (a == "--no-intraday") {
            o.intraday = false;
        } else if (a == "--no-tick-permission") {
            o.noTickPermission = true;
        } else if (a == "--history-snapshot") {
            o.historySnapshot = true;
        } else if (a == "--tick-spacing") {
            if (!value(v) || !ParseInt(v, o.tickSpacing) || o.tickSpacing < 1 || o.tickSpacing > 3600)
                return "--tick-spacing takes seconds 1..3600";
        } else if (a == "--news") {
            if (!value(v) || v.empty())
                return "--news takes a file name";
            o.newsFile = std::string(v);
        } else if (a == "--system-message") {
            SystemMessageOption m;
            // When value() fails v is not searched, and npos leads to the same error as a text
            // without a colon. Only the first colon counts, so "7:Maintenance: 10 min" gives
            // number 7 and the text "Maintenance: 10 min". The text may be empty; its code page
            // and length are checked in Server::Listen.
            const size_t colon = value(v) ? v.find(':') : std::string_view::npos;
            if (colon == std::string_view::npos || !ParseInt(v.substr(0, colon), m.number))
                return "--system-message takes NUMBER:TEXT";
            m.text = std::string(v.substr(colon + 1));
            o.systemMessages.push_back(std::move(m));
        } else if (a == "--updates") {
            if (!value(v) || v.empty())
                return "--updates takes a folder";
            o.updatesDir = std::string(v);
        } else if (a == "--update-name") {
            UpdateNameOption n;
            const size_t eq = value(v) ? v.find('=') : std::string_view::npos;
            // The npos test has to come first, since eq + 1 would wrap to 0. For "a.bin=b.bin" eq
            // is 5 and the name has 11 - 5 - 1 = 5 bytes. The limit of 31 leaves room for a NUL in
            // the 32-byte name field, and a further '=' belongs to the name.
            if (eq == std::string_view::npos || eq == 0 || eq + 1 == v.size() || v.size() - eq - 1 > 31)
                return "--update-name takes FILE=NAME (NAME 1..31 bytes)";
            n.file = std::string(v.substr(0, eq));
            n.name = std::string(v.substr(eq + 1));
            o.updateNames.push_back(std::move(n));
        } else if (a == "--update-part-size") {
            // Each part carries a 32-byte name and four 4-byte numbers before its data, so 65533 -
            // 48 = 65485 data bytes fill the largest payload a frame can have.
            if (!value(v) || !ParseInt(v, o.updatePartSize) || o.updatePartSize < 1 || o.updatePartSize > 65485)
                return "--update-part-size takes bytes 1..65485";
        } else if (a == "--listen") {
            if (!value(v) || !IsLoopbackName(v))
                return "--listen takes 127.0.0.1 (only loopback is served)";
            o.listen = "127.0.0.1";
        } else if (a == "--port") {
            // The 16-bit field is the range check: 65536 does not fit and fails. 0 is allowed and
            // lets the system choose the port, which Server::Listen then reads back.
            if (!value(v) || !ParseInt(v, o.port))
                return "--port takes a number 0..65535";
        } else if (a == "--seed") {
            if (!value(v) || !ParseInt(v, o.seed))
                return "--seed takes a non-negative number";
        } else if (a == "--rate") {
            double r = 0;
            if (!value(v))
                return "--rate takes a number";
            // from_chars, unlike strtod, reads "0.5" whatever the locale.
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), r);
            // from_chars also reads "inf" and "nan" as valid numbers. NaN compares false against
            // both bounds, so without isfinite it would be accepted as a rate. A rate of 0 is
            // valid and turns live prices off; Session::Tick returns before it divides by it.
            if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(r) || r < 0 || r > 100000)
                return "--rate takes a number 0..100000";
            o.rate = r;
        } else if (a == "--flags") {
            if (!value(v))
                return "--flags takes a number";
            // Decimal or 0x-prefixed hexadecimal.
            bool ok = false;
            // from_chars with base 16 takes no 0x prefix, so it is skipped by hand: "0x10" gives
            // 16. A bare "0x" goes to the decimal branch, where the parse stops at the x and
            // fails. More than 32 bits is out of range in either form.
            if (v.starts_with("0x") && v.size() > 2) {
                auto [p, ec] = std::from_chars(v.data() + 2, v.data() + v.size(), o.flags, 16);
                ok = ec == std::errc() && p == v.data() + v.size();
            } else {
                ok = ParseInt(v, o.flags);
            }
            if (!ok)
                return "--flags takes a 32-bit number";
        } else if (a == "--servers") {
            if (!value(v))
                return "--servers takes host:port,host:port";
            o.servers.clear();
            // Takes one entry off the front of v per turn. Without a comma substr(0, npos) is the
            // rest of the text and v becomes empty, which ends the loop. A trailing comma is
            // therefore accepted, while an empty entry at the start or between two commas has no
            // colon and is refused.
            while (!v.empty()) {
                const size_t comma = v.find(',');
                const std::string_view item = v.substr(0, comma);
                v = comma == std::string_view::npos ? std::string_view() : v.substr(comma + 1);
                const size_t colon = item.rfind(':');
                ServerEntry e;
                // e.port is 32 bits wide, so unlike --port the upper limit needs its own test.
                if (colon == std::string_view::npos || !IsLoopbackName(item.substr(0, colon))
                    || !ParseInt(item.substr(colon + 1), e.port) || e.port == 0 || e.port > 65535)
                    return "--servers entries are 127.0.0.1:PORT or localhost:PORT";
                e.address = std::string(item.substr(0, colon));
                o.servers.push_back(e);
            }
            // Reached with an empty argument, where the loop never ran. An empty list would
            // otherwise mean the server's own address.
            if (o.servers.empty())
                return "--servers needs at least one entry";
        } else if (a == "--account") {
            Account acc;
            if (!value(v) || !ParseAccount(v, acc))
                return "--account takes login:password (login 1..16 bytes)";
            o.accounts.push_back(acc);
        } else if (a == "--accounts") {
            if (!value(v) || v.empty())
                return "--accounts takes a file name";
            o.accountsFile = std::string(v);
        } else if (a == "--history-variant") {
            if (!value(v) || !ParseInt(v, o.historyVariant))
                return "--history-variant takes a non-negative number";
        } else if (a == "--symbols") {
            // The default of -1 stands for the base catalogue, so a negative number must not get
            // in from the command line.
            if (!value(v) || !ParseInt(v, o.symbolCount) || o.symbolCount < 0 || o.symbolCount > 20000)
                return "--symbols takes a number 0..20000";
        } else if (a == "--time") {
            int64_t t = 0;
            if (!value(v) || !ParseInt(v, t) || t < 1'200'000'000 || t > 4'000'000'000)
                return "--time takes Unix seconds (2008..2096)";
            // A set value, whatever it is, switches the server to the standing clock; Session::Now
            // and Session::EventTime test just whether one is present.
            o.fixedTime = t;
        } else {
            return "unknown option " + std::string(a);
        }
    }
    return {};
}

// Returns a string literal, so the pointer stays valid for the whole run and must not be freed.
// The defaults and ranges in it are typed by hand: a change to Options or to a limit in
// ParseOptions must be made here too. The raw string ends at the first closing parenthesis
// followed by a double quote, so the text must not contain that pair.
const char* HelpText()
{
    return R"(kh-quoteserver: local quote server speaking the terminal's data-feed protocol.

Usage: kh-quoteserver [options]

  --listen ADDR          address to listen on; only 127.0.0.1 (default)
  --port N               TCP port (default 4003); 0 picks a free port. Once listening the
                         server prints one line "listening on 127.0.0.1:PORT" to stdout.
  --seed N               seed of the market (prices, message 5 values, histories); default 1
  --rate N               price events per second per subscribed symbol (default 1; 0 = none;
                         fractions allowed)
  --time T               fix the clock at Unix time T: quote times then advance by 1/rate per
                         event from T, histories end at T; with --seed the bytes of every
                         exchange are reproducible. Without it the real clock is used.
  --flags N              account flags sent in message 16 (decimal or 0x hex; default 0)
  --servers LIST         server list of message 52: host:port,host:port (hosts 127.0.0.1 or
                         localhost); default: this server's own address, index 0
  --account LOGIN:PASS   an account (repeatable)
  --accounts FILE        accounts, one "login:password" per line; demo accounts created by
                         request 26 are appended to it. With no account configured by either
                         option any login is accepted.
  --message6             send message 6 (update information text) once after each login
  --prompt N             the message that asks for the login on accept: 4 (default) or 19,
                         which the terminal treats alike
  --login-again          after the first accepted login of a connection, send message 18
                         (log in again) once; the terminal answers with request 55
  --after-login TYPE:COUNT[:HEX]  after every accepted login, right after message 16, send
                         COUNT copies of message TYPE with the payload HEX (none when left out;
                         at most 65533 bytes), e.g. 82:20000 or 17:5:00000000 (repeatable, sent in
                         the order given, each copy as the client reads; what the server has to
                         send after them waits, live prices too)
  --history-variant N    N > 0 changes one bucket of every bar history: the bars of the
                         bucket before the newest one get other values (same times and count),
                         so its CRC differs from a run with variant 0 and a client has to fetch
                         it again with request 24. Every other bucket stays the same.
  --symbols N            the catalogue holds exactly N symbols (0..20000): the 40 symbols of the
                         demo set cut to N, or extended by generated shares OTC0001.. (quote
                         kind 3, exchange OTC). Default: the 40 of the demo set.
  --blast                after login, send message 5 for symbols 1001..1008 and then stream
                         quotes for them as fast as the socket takes: message 2 and message 60
                         alternate, ids cycling 1001..1008, prices a seeded random walk, times
                         advancing 1 ms per quote. Requests are still answered.
  --ticker-records       send message 63 (ticker record: the symbol id and 1440 f32, one value
                         per minute of the UTC day) after every message 5, and again for a
                         subscribed symbol whenever its live prices enter a new minute. A value
                         is the minute's last price (the bid/ask mid for quote kind 1); minutes
                         before the subscription come from the price curve where the session
                         is open, later ones from the live prices sent; the rest are 0.
  --no-intraday          leave requests 63 and 64 unanswered
  --tick-spacing S       seconds between the ticks that day profiles and footprint bars are
                         built from (default 10; 1..3600)
  --no-tick-permission   answer request 64 with message 82 (no permission for tick data)
  --history-snapshot     send message 24 (the history's info record: symbol record, period,
                         the number of bars the blocks announce, the newest bar; texts: the
                         code and the exchange) before the blocks of each history request
  --news FILE            news items: after every login the headlines (37) whose id is above
                         the login's last news id, in ascending id order; request 39 -> 49
                         with the body of the first item of that id. The file is UTF-8 (sent
                         in Windows-1252): each item is a line "@@ ID UNIX-SECONDS HEADLINE"
                         followed by its body lines up to the next "@@ " line (the line break
                         before it is not part of the body). Before the first item only empty
                         lines and lines starting with "#" are allowed. Ids may repeat.
  --system-message N:TEXT  send message 62 after every login: u32 N, u32 0, TEXT in
                         Windows-1252 NUL-padded to 4096 bytes (repeatable, in order)
  --updates DIR          offer the regular files of DIR as an update: after the first login of
                         a connection message 44 (u32 count, then per file char[32] name, u32
                         CRC-32, u32 size; names in byte order); request 37 -> one message 7
                         part (char[32] name, u32 offset, u32 length, u32 last, u32 0, data),
                         from the client's present bytes when their CRC-32 agrees, else from 0
  --update-name FILE=NAME  list and serve DIR's FILE under NAME, sent exactly as given (1..31
                         bytes; separators and ".." included, to test a client's name checks)
  --update-part-size N   bytes per message 7 (default 61440; 1..65485)
  --verbose              log every request to stderr
  --help                 this text

Requests served (others are ignored; before login only 1, 26, 52 and 55 are answered):
  1 ping -> 1 at once (the same FILETIME)     52 -> 52 server list
  55 login -> 16 (account flags) or 17 (quiet 0); a refused client may log in again
  26 demo account -> 33 (a new login "demoN" and password the server then accepts)
  10 stamp: -5 -> nothing; the catalogue's own stamp (the one message 11 carries) -> 15
     with the symbol stamps; any other stamp -> 42 (ten exchanges each), then 11
  34 -> the next 43 page (always 40,808 bytes; 100 entries asks for another page); a page
     with fewer than 100 (0 when the total is a multiple of 100) is followed by 14
  2 symbol -> 5 (1216 bytes) at once, then live prices at --rate; unknown codes get nothing
  225 symbol (UTF-16) -> its prices stop; 211 is accepted and ignored
  23/58 -> one 29 per bucket of the range (time of the bucket's first bar, CRC-32 of its
     64-byte bars), then a 29 with time 0; unknown symbols or periods get only that one
  24 -> 35 with every bar of the bucket the head names (count 0 when there is none)
  63 symbol, step -> 84 day profile of the latest trading day with ticks up to now (levels
     floor(price / step + 0.001), ranking largest volume first, ties in level order)
  64 symbol, period, step, last bar time, volume filter -> 85 footprint bars of the latest
     two trading days with ticks, built as the terminal builds them (a new bar when the
     weekly slot changes or a period has passed since the bar's first tick; ticks under the
     filter left out), from the bar that holds the given time on (all when 0), split over as
     many messages as they need
     63/64 for unknown symbols, steps that are not > 0 or more than 5000 levels get nothing
  39 news id -> 49 (see --news)     37 update file -> 7 (see --updates)
A frame with N < 2 or a known request with the wrong N drops that client, never the server.

Demo market (ids from 1001 in this order; exchanges FOREX, MOEX > FORTS and TQBR,
ICE > IPE, NYSE, NASDAQ, CME > COMEX, CRYPTO, INDEX, OTC):
  kind 1 (bid/ask; 2 and 60): EURUSD GBPUSD USDJPY USDCHF AUDUSD USDCAD NZDUSD EURGBP
    EURJPY USDRUB EURRUB XAUUSD BTCUSD ETHUSD LTCUSD
  kinds 2..4 (single price; 8, 71..78, 64/65, 100/101): SPX DAX IMOEX SBER GAZP LKOH MGNT
    VTBR IBM KO XOM AAPL MSFT NVDA RIM5 RIU5 SiM5 SiU5 F.BRNM25 F.BRNN25 ESM5 ESU5 6EM5
    GCQ5 SIU5
  Descriptions and exchange names are Cyrillic in code page 1251; codes are ASCII.
Intraday ticks: on a grid of --tick-spacing seconds inside the session; quote kind 1: volume
  1, up when the mid rose since the grid point before; other kinds: volume 1..100, a seeded
  side. Live prices continue from the curve at the time of the subscription (request 2).
Bar histories: periods 1..1439 minutes (bars on the period grid where the session is open,
  at most 370 days back), 1440 (one bar per trading day), 10080, 40320, 120960, 483840
  (week, month, quarter, year bars, from 1995), -n (n-tick bars every clamp(n,10,120) s,
  the last 20 hours). The range is the whole buckets that hold the newest requested number
  of bars (at most 5000). Request 58 sources 1..4 give a slightly shifted series.
SIGINT or SIGTERM ends the server cleanly.
)";
}

} // namespace kh::qs
