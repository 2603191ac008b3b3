#pragma once
// Accounts the server accepts, with the login digest check.

#include "platform/threadsafety.h"
#include "quoteserver/options.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace kh::qs {

using Digest = std::array<uint8_t, 16>;

// MD5 of the password padded with blanks to 16 characters, first 16 characters, in the
// ANSI code page. `password` is UTF-8.
Digest PasswordDigest(std::string_view password);

class Accounts {
public:
    Accounts(std::vector<Account> accounts, std::string file, uint64_t seed);
    // Reads the accounts file when one is named and settles whether the server is open;
    // returns an error text, empty on success.
    std::string Load();
    // `login` is the login field's bytes (ANSI) up to its first NUL.
    bool Check(std::string_view login, uint32_t digestLength, const Digest& digest) const;
    // Registers a new demo account (appended to the file when there is one). Login and
    // password are ASCII. None once the server has made its maximum of demo accounts.
    std::optional<Account> CreateDemo();

private:
    struct Entry {
        std::string login;  // ANSI bytes
        Digest digest;
    };
    void AddLocked(const Account& a) KH_REQUIRES(m_mutex);

    mutable kh::Mutex m_mutex;  // sessions log in and register on their own threads
    std::vector<Entry> m_entries KH_GUARDED_BY(m_mutex);
    std::vector<Account> m_initial;
    std::string m_file;
    std::mt19937_64 m_rng KH_GUARDED_BY(m_mutex);
    uint32_t m_nextDemo KH_GUARDED_BY(m_mutex) = 1;
    bool m_open KH_GUARDED_BY(m_mutex) = true;
};

} // namespace kh::qs
