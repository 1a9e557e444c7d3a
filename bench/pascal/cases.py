# The python3 equivalents of the Pascal benchmark programs; prints the time in milliseconds.
import sys
import time


def fib(n):
    return n if n < 2 else fib(n - 1) + fib(n - 2)


def case_fib():
    return fib(30)


def case_concat():
    s = ''
    for i in range(1, 1000001):
        s += str(i % 10)
    return len(s)


def case_sort():
    seed = 12345
    items = []
    for _ in range(100000):
        seed = (seed * 1103515245 + 12345) % 2147483648
        items.append('item' + str(seed))
    items.sort(key=str.lower)
    return items[0]


def case_int64():
    s = 0
    t = 7
    for i in range(1, 2000001):
        t = (t * 31 + i) % 1000000007
        if t & 1 == 0:
            s += t // 3
        else:
            s -= i
    return '%d %d' % (s, t)


def case_hostcall():
    n = 0
    for i in range(1, 1000001):
        n += max(i % 7, 3)
    return n


start = time.perf_counter()
result = globals()['case_' + sys.argv[1]]()
print('%.1f' % ((time.perf_counter() - start) * 1000))
print(result, file=sys.stderr)
