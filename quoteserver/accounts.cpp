/*
 * Checks logins against accounts kept in memory as an ANSI login and an MD5 digest of the
 * password. The constructor adds the accounts it is given, Load adds those in the file, and
 * CreateDemo makes new ones and appends them to that file. When Load finds no account at all, it
 * sets m_open and Check lets every login through. Load, Check and CreateDemo each hold m_mutex
 * throughout.
 */
#include "quoteserver/accounts.h"

#include "platform/codepage.h"

#include <QString>

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace kh::qs {

namespace {

std::string ToAnsi(std::string_view utf8)
{
    return cp::FromQString(cp::Ansi, QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

} // namespace

Digest PasswordDigest(std::string_view password)
{
    QString text = QString::fromUtf8(password.data(), qsizetype(password.size()));
    // Padded or cut to 16 characters: "abc" gains 13 spaces, and a 20-character password counts
    // only by its first 16.
    while (text.size() < 16)
        text += u' ';
    const std::string ansi = cp::FromQString(cp::Ansi, text.left(16));
    Digest d{};
    unsigned int len = 0;
    EVP_Digest(ansi.data(), ansi.size(), d.data(), &len, EVP_md5(), nullptr);
    return d;
}

Accounts::Accounts(std::vector<Account> accounts, std::string file, uint64_t seed)
    : m_initial(std::move(accounts)), m_file(std::move(file)), m_rng(seed ^ 0x9E3779B97F4A7C15ull)
{
    for (const Account& a : m_initial)
        AddLocked(a);
}

std::string Accounts::Load()
{
    std::lock_guard lock(m_mutex);
    m_open = m_entries.empty();
    if (m_file.empty())
        return {};
    std::ifstream in(m_file);
    if (!in) {
        // A missing file starts empty; demo accounts will create it.
        std::ofstream create(m_file, std::ios::app);
        return create ? std::string() : "cannot open accounts file " + m_file;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const size_t colon = line.find(':');
        // The login is 1 to 16 bytes long and ends at the first colon, so "a:b:c" gives login "a"
        // and password "b:c".
        if (colon == std::string::npos || colon == 0 || colon > 16)
            return m_file + ":" + std::to_string(lineNo) + ": expected login:password";
        AddLocked({line.substr(0, colon), line.substr(colon + 1)});
    }
    m_open = m_entries.empty();
    return {};
}

// Callers hold m_mutex, except the constructor, whose object no other thread can reach yet.
void Accounts::AddLocked(const Account& a)
{
    m_entries.push_back({ToAnsi(a.login), PasswordDigest(a.password)});
}

bool Accounts::Check(std::string_view login, uint32_t digestLength, const Digest& digest) const
{
    std::lock_guard lock(m_mutex);
    if (m_open)
        return true;
    if (digestLength != 16)
        return false;
    // The login is compared byte for byte with the ANSI form, so it must arrive in that code page.
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const Entry& e) { return e.login == login && e.digest == digest; });
}

std::optional<Account> Accounts::CreateDemo()
{
    static constexpr char kAlphabet[] = "abcdefghijkmnpqrstuvwxyz23456789";
    // Registration is open to anyone who connects: bound what it can add to memory and disk.
    static constexpr uint32_t kMaxDemoAccounts = 10000;
    std::lock_guard lock(m_mutex);
    // The counter also moves past names already taken, so those use up the limit too.
    if (m_nextDemo > kMaxDemoAccounts)
        return std::nullopt;
    Account a;
    for (;;) {
        a.login = "demo" + std::to_string(m_nextDemo++);
        if (std::none_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.login == a.login; }))
            break;
    }
    for (int i = 0; i < 10; ++i)
        a.password += kAlphabet[m_rng() % (sizeof kAlphabet - 1)];
    AddLocked(a);
    if (!m_file.empty()) {
        std::ofstream out(m_file, std::ios::app);
        out << a.login << ':' << a.password << '\n';
        // A failed append is only reported: the account still works until the process ends.
        if (!out)
            std::fprintf(stderr, "kh-quoteserver: cannot append to %s\n", m_file.c_str());
    }
    return a;
}

} // namespace kh::qs
