#pragma once
// The restore as the operator runs it: choose the file, confirm, restore,
// hear the outcome. The restore window and the menu command share it.
namespace admin {
void runRestore();
}
