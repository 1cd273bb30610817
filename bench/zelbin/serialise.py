"""pickle and marshal on the data that serialise.zel saves as Zelbin: records of an id, a name,
a score, a list of tags and a nested list of points. Prints one line per form: the payload size
and the best of five runs for dumping and for loading, in ms."""
import marshal
import pickle
import sys
import time

count = int(sys.argv[1]) if len(sys.argv) > 1 else 40000
records = [
    [i, "name-%d" % i, i * 1.5, ["red", "green", "tag%d" % (i % 7)],
     [[i, i + 1], [i * 2, i * 3], [i * 4, -1]]]
    for i in range(1, count + 1)
]


def best(fn):
    fastest = None
    for _ in range(5):
        t = time.perf_counter()
        fn()
        t = time.perf_counter() - t
        fastest = t if fastest is None or t < fastest else fastest
    return int(fastest * 1000)


for name, dumps, loads in (
        ("pickle ", lambda v: pickle.dumps(v, pickle.HIGHEST_PROTOCOL), pickle.loads),
        ("marshal", marshal.dumps, marshal.loads)):
    data = dumps(records)
    assert loads(data) == records
    print("%s: %d bytes, save %d ms, load %d ms" % (
        name, len(data), best(lambda: dumps(records)), best(lambda: loads(data))))
