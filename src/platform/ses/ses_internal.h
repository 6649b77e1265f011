// Shared inside the process services only.
#pragma once

// While a child program runs in the terminal, the break and interrupt
// signals belong to it: the signal thread passes them by.
void SesChildRunning(bool running);
