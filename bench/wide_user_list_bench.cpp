// The wide user list with 10,000 accounts on the memory screen against a
// warm embedded domain: from the confirmed server to the drawn list (every
// account read at level 2), and a sort by each column (the rows of the last
// reading sorted and pushed again, and drawn).  Prints the median and the
// slowest of 10 runs.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "accounts_bench_domain.h"
#include "net/accounts/user_accounts.h"
#include "net/accounts/user_details.h"
#include "net/accounts/wide_user_list.h"

namespace {

constexpr int ACCOUNTS = 10000;
constexpr int RUNS = 10;

}  // namespace

int main() {
  std::string dir;
  auto server = OpenBenchDomain(ACCOUNTS, dir);
  if (!server) return 1;

  std::vector<double> open, sort;
  size_t listed = 0;
  for (int run = 0; run < RUNS; ++run) {
    WideScreen w;
    Accounts.sortMode = WIDE_SORT_ID;
    open.push_back(BenchMs([&] {
      WideScreenSetUp(w, "");
      if (!WideScreenOpen(w)) std::exit(1);
      BenchKey(KEY_ESC);
      int key = 0;
      ListWindowRun(w.s.window, &key);
    }));
    listed = static_cast<size_t>(w.s.window->entryCount);
    for (uint16_t mode = WIDE_SORT_PRIV; mode <= WIDE_SORT_HOME; ++mode) {
      sort.push_back(BenchMs([&] {
        Accounts.sortMode = mode;
        w.resortOnly = true;
        NetScreenFill(w.s);
        BenchKey(KEY_ESC);
        int key = 0;
        ListWindowRun(w.s.window, &key);
      }));
    }
    NetScreenClose(w.s);
  }
  std::printf("%zu accounts listed\n", listed);
  BenchPrint("Wide user list open (server to drawn list)", open, 150);
  BenchPrint("sort by a column (sorted, pushed, drawn)", sort, 20);
  CloseBenchDomain(server, dir);
  return 0;
}
