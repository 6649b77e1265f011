// The Users list with 10,000 accounts on the memory screen against a warm
// embedded domain: from Enter on the Retrieve Users dialog to the drawn
// list (all users, level-10 details, completed enumeration), a page
// scroll, and F5.  Prints the median and the slowest of 20 runs.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "accounts_bench_domain.h"
#include "net/accounts/user_accounts.h"
#include "net/accounts/users_screen.h"

namespace {

constexpr int ACCOUNTS = 10000;
constexpr int RUNS = 20;
constexpr int PAGES = 20;

}  // namespace

int main() {
  std::string dir;
  auto server = OpenBenchDomain(ACCOUNTS, dir);
  if (!server) return 1;

  std::vector<double> open, page, refill;
  size_t listed = 0;
  for (int run = 0; run < RUNS; ++run) {
    UserQuery q;   // all users of this machine
    UsersScreen u;
    // From Enter on the dialog: the list read, sorted, pushed and drawn
    // (the run draws it, then takes the Esc typed ahead).
    open.push_back(BenchMs([&] {
      UsersScreenForList(u, q);
      if (!UsersScreenOpen(u)) std::exit(1);
      BenchKey(KEY_ESC);
      int key = 0;
      ListWindowRun(u.s.window, &key);
    }));
    listed = static_cast<size_t>(u.s.window->entryCount);
    double base = BenchMs([&] {
      BenchKey(KEY_ESC);
      int key = 0;
      ListWindowRun(u.s.window, &key);
    });
    double pages = BenchMs([&] {
      for (int i = 0; i < PAGES; ++i) BenchKey(KEY_PGDN);
      BenchKey(KEY_ESC);
      int key = 0;
      ListWindowRun(u.s.window, &key);
    });
    page.push_back(std::max(0.0, pages - base) / PAGES);
    refill.push_back(BenchMs([&] { UsersScreenRefill(u); }));
    UsersScreenClose(u);
  }
  std::printf("%zu accounts listed\n", listed);
  BenchPrint("Users list open (Enter to drawn list)", open, 100);
  BenchPrint("page scroll (PgDn)", page, 1);
  BenchPrint("F5 re-read", refill, 100);
  CloseBenchDomain(server, dir);
  return 0;
}
