// Library-internal: the per-module pools of idle listener nodes for tracks and containers.
#pragma once

#include "rixatrack.h"

enum RixaListenerPoolE { RIXA_POOL_TRACK = 0, RIXA_POOL_CONTAINER = 1 };

// A node from the pool, or a new one; null when memory runs out.
RixaListenerNode *rixaListenerPool_take(RixaListenerPoolE pool);
// Returns a node to the pool; nodes are never freed.
void rixaListenerPool_give(RixaListenerPoolE pool, RixaListenerNode *node);
// Unlinks every node of `user` from the list at *head and returns them to the pool. The caller
// keeps the list from being walked meanwhile.
void rixaListenerPool_removeUser(RixaListenerPoolE pool, RixaListenerNode **head, void *user);
