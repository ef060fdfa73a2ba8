// EarRule: the triangles of a simple polygon, cut off one ear at a time. The polygon is the points
// 0 .. n - 1 in order; each round cuts the first corner that turns the right way (or the last one
// left, so a bad polygon still ends), reporting its three point numbers.
#pragma once

#include "base/cArray.h"

// x(i) and y(i) give point i; emit(prev, cur, next) takes each triangle; work is scratch storage the
// caller keeps between builds.
template <typename X, typename Y, typename Emit>
void CutEars(int n, cArray<int>& work, const X& x, const Y& y, const Emit& emit) {
    work.SetCount(0);
    for (int i = 0; i < n; ++i) {
        work.Add(i);
    }
    while (work.GetCount() >= 3) {
        const int m = work.GetCount();
        for (int k = 0; k < m; ++k) {
            const int prev = work[k == 0 ? m - 1 : k - 1];
            const int cur = work[k];
            const int next = work[k == m - 1 ? 0 : k + 1];
            const float turn =
                (y(next) - y(cur)) * (x(prev) - x(cur)) - (y(prev) - y(cur)) * (x(next) - x(cur));
            if (turn <= 0.0f || k == m - 1) {
                emit(prev, cur, next);
                work.Remove(k);
                break;
            }
        }
    }
}
