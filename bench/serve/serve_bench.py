#!/usr/bin/env python3
"""zid050 serve under load: CLIENTS concurrent clients, each asking one-month analytic PDFs (POST, poll the
state, GET the file) until REQUESTS reports are done. Prints answers per second, the median and 95th
percentile of a report's time (POST to the last byte of the PDF), failures, and the server's own resident
memory (not its workers') at the start, after the first round of clients and at the end.

Before the load, --first-page N times the page's own "Visualizar" on an idle server, one client: the POST the
page sends (pages, PDF and xlsx of one month, analytic), its polling every 300 ms, and page 1's image; it prints
the min and median time from the POST to the last byte of the image.

Usage: serve_bench.py ZID050 DB_URL [--clients 32] [--requests 1000] [--workers 2] [--first-page 3]
   e.g. serve_bench.py build/bin/zid050 sqlite:/tmp/large   (made with: zid050 demo-db --db ... --size large)
"""
import argparse, http.client, json, os, re, statistics, subprocess, sys, tempfile, threading, time


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program")
    ap.add_argument("db")
    ap.add_argument("--clients", type=int, default=32)
    ap.add_argument("--requests", type=int, default=1000)
    ap.add_argument("--workers", type=int, default=2)
    ap.add_argument("--first-page", type=int, default=3)
    a = ap.parse_args()

    data = tempfile.mkdtemp(prefix="zid050-serve-bench-")
    server = subprocess.Popen([a.program, "serve", "--db", a.db, "--listen", "127.0.0.1:0", "--workers",
                               str(a.workers), "--queue", str(max(64, a.clients)), "--data-dir", data],
                              stdout=subprocess.PIPE, text=True)
    port = int(re.search(r":(\d+)/", server.stdout.readline()).group(1))
    rss = {"start": rss_kib(server.pid)}

    def finished(conn, rid, pause):
        """The report's state once it is no longer queued or running, polled every `pause` seconds."""
        while True:
            conn.request("GET", f"/api/reports/{rid}")
            state = json.loads(conn.getresponse().read())
            if state["state"] not in ("queued", "running"):
                return state
            time.sleep(pause)

    def first_page(month):
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=600)
        body = json.dumps({"company": 1, "from": f"01/{month:02d}/2026", "to": f"28/{month:02d}/2026",
                           "variant": "analitico", "language": "pt", "formats": ["pages", "pdf", "xlsx"]})
        start = time.monotonic()
        conn.request("POST", "/api/reports", body, {"Content-Type": "application/json"})
        r = conn.getresponse()
        rid = json.loads(r.read())["id"]
        state = finished(conn, rid, 0.3)
        conn.request("GET", f"/api/reports/{rid}/pages/1.png?zoom=100")
        r = conn.getresponse()
        image = r.read()
        took = time.monotonic() - start
        conn.request("DELETE", f"/api/reports/{rid}")
        conn.getresponse().read()
        if r.status != 200 or not image.startswith(b"\x89PNG"):
            sys.exit(f"first page: {r.status} {state}")
        return took

    if a.first_page:
        firsts = sorted(first_page(1 + k % 12) for k in range(a.first_page))
        print(f"\"Visualizar\" to page 1's image, one month: min {firsts[0]:.2f} s   "
              f"median {statistics.median(firsts):.2f} s   ({a.first_page} runs)")
        rss["start"] = rss_kib(server.pid)

    lock = threading.Lock()
    issued = [0]
    times, failures = [], []

    def one(conn, month):
        body = json.dumps({"company": 1, "from": f"01/{month:02d}/2026",
                           "to": f"{[31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1]}/{month:02d}/2026",
                           "variant": "analitico", "formats": ["pdf"]})
        start = time.monotonic()
        while True:
            conn.request("POST", "/api/reports", body, {"Content-Type": "application/json"})
            r = conn.getresponse()
            answer = r.read()
            if r.status != 503:
                break
            time.sleep(int(r.getheader("Retry-After", "1")))
        if r.status != 202:
            return None, f"POST {r.status} {answer[:200]!r}"
        rid = json.loads(answer)["id"]
        state = finished(conn, rid, 0.05)
        conn.request("GET", f"/api/reports/{rid}/pdf")
        r = conn.getresponse()
        pdf = r.read()
        conn.request("DELETE", f"/api/reports/{rid}")
        conn.getresponse().read()
        if r.status != 200 or not pdf.startswith(b"%PDF"):
            return None, f"PDF {r.status} {state}"
        return time.monotonic() - start, None

    def client(n):
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=600)
        while True:
            with lock:
                if issued[0] >= a.requests:
                    return
                issued[0] += 1
                k = issued[0]
            took, error = one(conn, 1 + k % 12)
            with lock:
                if error:
                    failures.append(error)
                else:
                    times.append(took)
                if len(times) + len(failures) == a.clients:
                    rss["after first round"] = rss_kib(server.pid)

    began = time.monotonic()
    threads = [threading.Thread(target=client, args=(i,)) for i in range(a.clients)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    elapsed = time.monotonic() - began
    rss["end"] = rss_kib(server.pid)
    server.terminate()
    server.wait()

    times.sort()
    print(f"{len(times)} reports, {len(failures)} failures, {a.clients} clients, {a.workers} workers, {elapsed:.1f} s")
    if times:
        print(f"answers/s {len(times) / elapsed:.2f}   median {statistics.median(times):.2f} s   "
              f"p95 {times[min(len(times) - 1, int(0.95 * len(times)))]:.2f} s")
    print("server RSS (KiB): " + ", ".join(f"{k} {v}" for k, v in rss.items()))
    for f in failures[:5]:
        print("failure:", f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
