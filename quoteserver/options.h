#pragma once
// Command line of the local quote server.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kh::qs {

struct ServerEntry {
    std::string address;  // at most 23 bytes: it travels in a 24-byte field
    uint32_t port = 0;
};

struct Account {
    std::string login;
    std::string password;
};

struct SystemMessageOption {
    uint32_t number = 0;
    std::string text;  // UTF-8
};

// The longest payload a frame carries (its 16-bit length counts the type too).
inline constexpr size_t kMaxRepeatPayload = 65533;

// Copies of one message sent after a login (--after-login).
struct RepeatOption {
    uint16_t type = 0;
    uint32_t count = 0;
    std::vector<uint8_t> payload;
};

// A file of the update folder listed and served under another name.
struct UpdateNameOption {
    std::string file;
    std::string name;  // sent as given
};

struct Options {
    std::string listen = "127.0.0.1";
    uint16_t port = 4003;
    uint64_t seed = 1;
    double rate = 1.0;       // price events per second per subscribed symbol; 0 = none
    uint32_t flags = 0;      // account flags of message 16
    std::vector<ServerEntry> servers;  // empty: the server's own address
    bool blast = false;
    std::vector<Account> accounts;
    std::string accountsFile;
    bool message6 = false;
    uint16_t prompt = 4;       // the message that asks for the login on accept: 4 or 19
    bool loginAgain = false;   // message 18 once after the first login of a connection
    std::vector<RepeatOption> afterLogin;  // sent after every accepted login, in order
    uint32_t historyVariant = 0;
    int symbolCount = -1;  // -1: the base catalogue
    std::optional<int64_t> fixedTime;  // --time: Unix seconds the clock stands at
    bool tickerRecords = false;      // message 63 after message 5 and at each new minute
    bool intraday = true;            // requests 63 and 64 answered
    uint32_t tickSpacing = 10;       // seconds between the ticks behind day profiles and footprint bars
    bool noTickPermission = false;   // request 64 answered with message 82
    bool historySnapshot = false;    // message 24 before the blocks of a history
    std::string newsFile;
    std::vector<SystemMessageOption> systemMessages;
    std::string updatesDir;
    std::vector<UpdateNameOption> updateNames;
    uint32_t updatePartSize = 61440;  // 15 blocks of 4096: a resumed request lands on a part boundary
    bool verbose = false;
    bool help = false;
};

// Parses argv; returns an error text, empty on success.
std::string ParseOptions(int argc, char** argv, Options& out);
const char* HelpText();

} // namespace kh::qs
