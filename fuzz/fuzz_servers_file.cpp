// "SERVERS.DAT" as the server list loads it. The list it keeps is one message 52 could have
// brought (the list takes it again), and what it saves loads again the same.

#include <cstring>

#include "core/feed/serverlist.h"
#include "fuzz/fuzz_support.h"


using namespace kh;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = fuzz::FolderWithInput(CServerList::kFileName, data, size);
    CServerList list(folder);
    list.Load();
    const std::vector<sServerRecord> servers = list.Servers();
    fuzz::Check(!servers.empty(), "there is always a server to connect to");
    int index = list.Current();
    fuzz::Check(list.Select(index).has_value() && index >= 0 && size_t(index) < servers.size(),
                "the current server is one of the list");

    const QString copy = fuzz::CopyFolder(folder);
    CServerList saved(copy);
    fuzz::Check(saved.Replace(servers, uint32_t(list.Current())), "a loaded list is one message 52 could bring");
    CServerList again(copy);
    fuzz::Check(again.Load(), "the saved list is read");
    const std::vector<sServerRecord> loaded = again.Servers();
    fuzz::Check(loaded.size() == servers.size() &&
                    std::memcmp(loaded.data(), servers.data(), servers.size() * sizeof(sServerRecord)) == 0 &&
                    again.Current() == list.Current(),
                "what the list saved loads the same");
    return 0;
}
