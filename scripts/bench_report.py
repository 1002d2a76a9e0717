#!/usr/bin/env python3
"""Turns Google Benchmark JSON results into docs/PERFORMANCE.md.

usage: bench_report.py RESULTS_DIR OUTPUT.md

RESULTS_DIR holds one <program>.json per benchmark program. Each topic below
picks its rows by program and name; whatever no topic claims is listed under
"Other measurements", so a new benchmark shows up without a change here.
A benchmark repeated with aggregates is reported by its median.
A topic may name baselines: each a regular expression and its replacement that
turn a row's name into the name of the row it is measured against. Its table
then has a ratio column for each (time against the baseline's, same run;
`ratio` unless the baseline names its column) and one `<counter>_ratio`
column for each counter it lists.
"""
import datetime
import json
import pathlib
import re
import subprocess
import sys

# Keys of a result that are not user counters.
STANDARD = {
    "name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
    "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit", "label",
    "error_occurred", "error_message", "aggregate_name", "aggregate_unit", "skipped", "skip_message",
}

# A baseline: (pattern, replacement, counters compared too[, name of its time ratio column]).
MESH_BASELINES = [(r"/[a-z_]+$", "/naive", ["quads"], "ratio_naive"),
                  (r"/[a-z_]+$", "/naive_from_storage", [], "ratio_naive_from_storage")]
WRITER_BASELINE = (r"/game$", "/reference", ["bytes"])

TOPICS = [
    ("Meshing: greedy against the naive mesher",
     "Per chunk, on the same chunks. `greedy` is the game's bitmask mesher reading the chunk and its "
     "neighbours from their storage; `greedy_by_cell` (the cell-by-cell greedy mesher it replaced) and "
     "`naive` (one quad per face) mesh a chunk volume built beforehand, outside the timed loop; "
     "`naive_from_storage` is the naive mesher with that volume built from storage in the timed loop, "
     "like for like with `greedy`; `faces` is one quad per face from the bitmask masks. `quads` is what "
     "each produced. `ratio_naive` and `quads_ratio` are against `naive` on the same chunk, "
     "`ratio_naive_from_storage` against `naive_from_storage`.",
     "voxel_bench", r"^Mesh/", ["quads"], *MESH_BASELINES),
    ("Meshing, paired: greedy and naive called in turn",
     "The same chunks, the game's greedy mesher and the naive mesher on its prebuilt volume called one "
     "after the other, 2,000 times each, every call timed alone (its mesh freed included): both meet "
     "the machine in the same state, so `ratio` holds when the machine's speed swings between the rows "
     "above. `greedy_us` and `naive_us` are the medians of the calls, `ratio` the one over the other.",
     "voxel_bench", r"^MeshPaired/", ["greedy_us", "naive_us", "ratio"]),
    ("Lighting: byte arrays against the plain lighting",
     "Per chunk, the chunks of the world's start at view distance 8 lit top down, all of them and the "
     "surface chunks alone; the plain voxel-at-a-time lighting in the same run. Medians of three rounds.",
     "voxel_bench", r"^Lighting/", ["chunks", "plain_us", "speedup"]),
    ("Chunks re-meshed per placed block",
     "A block inside a chunk, on a chunk face, at a chunk corner, and a house's blocks placed in one frame "
     "(refresh requests merge per chunk). Time includes the lighting and meshing of the frame.",
     "world_bench", r"^BM_ChunksRemeshed", ["blocks", "chunks_remeshed"]),
    ("The world's start: each chunk lit and meshed once",
     "The game's world started headless and ticked until every chunk around the player is meshed: "
     "lightings and meshings against the chunks, the frames it takes and the longest of them, and the "
     "time per chunk.",
     "voxel_bench", r"^WorldStart/", ["chunks", "lightings", "meshings", "frames", "longest_frame_ms",
                                      "per_chunk_us"]),
    ("The world's start per chunk as the view distance grows",
     "The start above at view distances 4, 8 and 16 in turn, five rounds: the time per chunk of each "
     "(medians of the rounds) and 16's against 4's. Before the view area was walked only when the "
     "anchor enters a chunk (commit e1ca40b, the same benchmark): 24.2, 26.4 and 42.8 us, 1.76.",
     "voxel_bench", r"^WorldStartPerChunk", ["vd4_us", "vd8_us", "vd16_us", "ratio_16_to_4"]),
    ("An idle frame",
     "A whole engine frame with nothing to do once the world stands (the game's settings, its chunks' "
     "scene objects too), at view distance 4 and 16 in turn, three rounds of 400 frames: the median "
     "frame of each and 16's against 4's. Before (commit e1ca40b): 2.9 and 51 us, 17.5.",
     "voxel_bench", r"^IdleFrame", ["vd4_us", "vd16_us", "ratio_16_to_4"]),
    ("The greedy mesher's gather against its floor",
     "The gather of the chunks of the world's start at view distance 8 (lit by the game) that have "
     "something to mesh, against the floor: writing the gather's output, its masks' rows, once. Chunk "
     "by chunk the floor, the gather as if the chunk had no neighbours and the whole gather, 16 calls "
     "each, five rounds; per call, medians of the rounds. The rim is what the neighbours add. Before "
     "the rim came from the neighbours' face masks (commit e1ca40b; its rim then timed alone, 26 "
     "lookups and about 1,750 cells): gather 3.93 us, 23.0 times the floor; rim 2.77 us, 16.2 times.",
     "voxel_bench", r"^MeshGather/", ["chunks", "floor_us", "gather_us", "rim_us", "gather_to_floor",
                                      "rim_to_floor"]),
    ("Buried rock",
     "The chunks of that start that are rock among rock: the game's greedy mesher on each, 64 calls "
     "in a row, and the naive mesher with its volume built from storage, chunk by chunk, five rounds; "
     "per call, medians of the rounds. Before they were known empty without a gather (commit "
     "e1ca40b): 5.64 us a chunk, naive_over_greedy 16.7.",
     "voxel_bench", r"^MeshBuried/", ["chunks", "greedy_us", "naive_from_storage_us", "naive_over_greedy"]),
    ("Saving the player document",
     "One `UpdateData` (JSON text, SQLite write, commit) timed save by save. The game uses WAL with "
     "synchronous=FULL: a save that returned survives a power cut. `json_share` is the JSON text's part "
     "of the median save.",
     "save_bench", r"^BM_DocumentSave", ["bytes", "median_us", "p99_us", "json_us", "json_share"]),
    ("The document's size (build list of 1, 1,000 and 10,000 points)",
     "The whole save against the JSON text alone.",
     "data_bench", r"^BM_(UpdateDataWithSave|DocumentText)", ["bytes_written"]),
    ("The document's JSON text: the game's writer against the reference writer",
     "The same 53.5 KB document (a house under way, about 1,800 build points) written by the game's writer "
     "and by the reference writer it replaced, byte for byte the same text; `house` holds cell centres as "
     "the game stores them, `any_floats` points anywhere in their cells (every float through to_chars). "
     "The ratios are against the reference writer on the same document.",
     "data_bench", r"^BM_DocumentJson/", ["bytes"], WRITER_BASELINE),
    ("Chunk compression",
     "A modified chunk's payload (terrain and a house shell) through zstd at the codec's level 3 against "
     "levels 1, 9 and 19; the codec rows are the game's own encode/decode with payload packing; the last "
     "rows save and load 100 modified chunks through the world's table.",
     None, r"^BM_Chunk(Compress|Decompress|Codec)|^BM_(Save|Load)100", ["level", "bytes_per_chunk", "raw_bytes", "chunks"]),
    ("A tap on a 1,500-cell house",
     "The whole tap (target search, placement, document and chunk save) against the target search alone, "
     "and the 0.5 s reservation's frames.",
     "build_bench", r".", ["pending_cells", "frames", "house_cells", "cells_per_frame"]),
    ("A tap's save: page writes and database settings",
     "Taps on a house half built (the Manor, the largest shipped house, and the 1,500-block box, a 42 KB "
     "document), timed tap by tap from the target search to the commit: p50, p99 and the slowest. "
     "`wal_pages` are pages appended to the WAL per tap, `db_pages` pages checkpoints wrote back into the "
     "database file per tap, `syncs` per tap; all under synchronous=FULL. `game` is the game's own "
     "settings, the other rows other page sizes and checkpoint intervals on the same taps.",
     "tap_save_bench", r"^BM_TapSave", ["document_bytes", "page_size", "p50_us", "p99_us", "max_us",
                                         "wal_pages", "wal_KiB", "db_pages", "syncs"]),
    ("A headless frame in the game scene",
     "The real game scene on the headless host: no house, a Cottage under construction, and a tap that "
     "raises a block (its two frames, save included).",
     "game_bench", r"^BM_GameSceneFrame", []),
    ("Start-up to the start screen",
     "Engine, scenes, boot chain and the start scene's world until the start screen is up. The headless "
     "host runs the loading screen's 2 s fill as fast as its frames go, so this is the work alone.",
     "game_bench", r"^BM_StartUp", ["frames"]),
    ("Resident memory of the world",
     "Resident memory a world adds when generated and meshed around the player (headless, no GPU "
     "buffers), each in a fresh process: view distance 8 against the game's 4. `cells_MB` is what the "
     "chunks' compact cells take (their face masks too), `whole_voxels_MB` what as many chunks of whole 12-byte voxels took "
     "(70 MB resident at view distance 8 before the compact cells), `ratio` the one over the other.",
     "world_bench", r"^BM_ResidentMemory", ["view_distance", "chunks_loaded", "resident_MB", "cells_MB",
                                             "whole_voxels_MB", "ratio"]),
    ("Rendering: a phone's window against 1280x720, interleaved",
     "The camera path below with the window switched every 60 frames between 1280x720, 2400x1080 (the "
     "world capped at 1600x720, scaled once into the window under the interface) and 1600x720 (that world "
     "straight into a window of its size: the world alone), ten segments each, so that all three meet the "
     "machine's load alike; three repetitions, their medians. `fps_ratio` is 2400x1080 over 1280x720 (the "
     "goal: at least 0.8), `world_alone_ratio` 1600x720 over 1280x720, `copy_ms` what the phone's window "
     "adds to a frame of that world (the scaled copy and the interface). Before the one composite the "
     "2400x1080 window went through two targets: 0.42 to 0.48 (e1ca40b); at 98228f0 0.685 (load 9.5). "
     "Where the time goes (a throwaway build that left out or replaced the copy, the window sizes "
     "interleaved, load 4 to 9): 1280x720 6.8 to 7.8 ms a frame; the world at 1600x720 straight into a "
     "window 7.7 to 8.7 ms (0.86 to 0.89: 1.25 times the pixels and, wider, 11% more chunks drawn); the "
     "same world into the target without the copy the same; with the window cleared instead of the copy "
     "+0.7 ms, a nearest copy +1.6 ms, the bilinear copy +1.7 to 1.9 ms. The target's depth format (24 "
     "bits with or without stencil, 16), a quad for the triangle, a blit, a window without depth, texture "
     "formats: no difference; the copy is one pass straight into the window, no clear, no reallocation, "
     "no readback. The goal holds the 2400x1080 frame to 1.25 times the 1280x720 one, and the world alone "
     "already has 1.25 times the pixels: what is left for the copy is a quarter of the part of the frame "
     "that does not grow with pixels (about 4 ms here), 0.85 to 1.0 ms, where writing the window's "
     "2.6 million pixels once (a clear) costs 0.6 to 0.75 ms and the bilinear sampling about 1 ms more. "
     "Under load the copy grows faster than the world (3 to 7 ms at a load of 11 to 34, 0.5 ms of it the "
     "wait before llvmpipe samples a picture it is still drawing), so the ratio falls as the load rises. "
     "In the browser (`bench/web/figures.js`, SwiftShader, a 2532x1170 canvas at DPR 3, walking): before "
     "31 to 66 ms a frame on average, 50 to 133 ms at the 95th percentile (e1ca40b, load 13 to 40); at "
     "98228f0 17 to 37 ms, 16.8 to 67 ms (16.8 at a load of 13). Now 21 to 39 ms, 33.4 ms at the 95th "
     "percentile at a load of 12 to 25; 32.5 ms, 66.6 ms at a load of 40. The world at 779x360: dynamic "
     "resolution engages and sits "
     "at its floor, half the capped 1558x720. The game's code (the page's main thread) takes 2.2 to 3.8 "
     "ms a frame (3.6 ms at a load of 40); at DPR 1 (844x390) the world holds 16.7 ms at the 95th "
     "percentile at that load. The GPU work a frame leaves, read back after it, 13 ms at the median and 21 ms at the "
     "95th percentile (load 23). In a bare WebGL 2 page (load 12 to 29) one bilinear copy onto a 2532x1170 canvas "
     "alone costs SwiftShader 10 to 17 ms (a flat colour pass 5 to 9 ms, a clear 0.5 ms, a blit no "
     "cheaper, an explicit level of detail no cheaper), and the browser's own composite of the canvas is "
     "one more pass of that size. What would hold the frame there, measured in that bare page (load 16 "
     "to 22) with the same world work (20 and 40 passes over 779x360): the world in a canvas of its own "
     "at its size, stretched by the page, and the interface in a transparent canvas at the device's "
     "pixels over it, so that the browser's compositor scales the world as it composites: 16.7 to 17.8 "
     "ms on average, 16.8 ms at the 95th percentile (33.3 once at 40 passes), against 17.8 to 25.8 ms "
     "and 33.3 to 50 ms for one canvas with the copy; the page's own GPU work 8.8 to 11.7 ms against 15 "
     "to 16 ms. The game does not draw that way yet (two WebGL contexts: the world's and the "
     "interface's).",
     "render_bench", r"^BM_RenderRatio", ["fps_1280x720", "fps_1600x720", "fps_2400x1080", "fps_ratio",
                                          "world_alone_ratio", "copy_ms"]),
    ("Rendering along a camera path (view distance 8)",
     "A hidden window (a private Xvfb when there is no display, Mesa's software GL there). `fps_ratio` is "
     "against the 1280x720 window in the same run; `/3` is the 2400x1080 window through two targets "
     "(world, then interface) and a copy, the frame's path before the one composite. "
     "`vertex_bytes_per_quad` is what a quad uploads, `gpu_bytes_per_quad` what the resident chunk meshes "
     "take a quad on the GPU (the room left in their last rows included), `cpu_mesh_MB` what the chunk "
     "meshes keep on the CPU at the end of the path. Before the one composite and the packed quads "
     "(e1ca40b, run beside the new build on the same machine in the same hour, at a load of 30 to 40): "
     "the 2400x1080 window at 0.42 to 0.48 of the 1280x720 window's fps (0.60 to 0.93 after), 96 vertex "
     "bytes a quad, 8.49 MB of chunk mesh vertices on the CPU after upload.",
     "render_bench", r"^BM_RenderCameraPath", None, (r"^(BM_RenderCameraPath)/\d+/", r"\1/0/", ["fps"], "time_ratio")),
]


# The phone's figures, each row's before (the main before this work, as
# measured then) and goal beside this run's figure: (figure, before, goal,
# program, benchmark name pattern, the row's figure as text). A row whose
# figure comes from elsewhere (the browser's) gives the text itself.
def _counter(name, digits=3):
    return lambda b: f"{b[name]:.{digits}g}" if isinstance(b.get(name), (int, float)) else ""


GOALS = [
    ("llvmpipe, 2400x1080 window, world capped at 720 lines, walking: fps against 1280x720 in the same run",
     "24-35 fps, 0.42-0.48 of 1280x720 (0.685 at 98228f0)", ">= 0.8",
     "render_bench", r"^BM_RenderRatio",
     lambda b: f"{b['fps_ratio']:.3f} ({b['fps_2400x1080']:.0f} against {b['fps_1280x720']:.0f} fps; the world "
               f"alone at 1600x720 {b['world_alone_ratio']:.3f}, the scaled copy {b['copy_ms']:.2f} ms)"),
    ("browser, DPR 3 (2532x1170 canvas), SwiftShader, walking: 95th percentile frame",
     "48-65 ms a frame, the game's code 3-4 ms of it", "<= 16.7 ms",
     None, None,
     "33.4 ms at a load of 12 to 25, 66.6 ms at 40 (16.8 ms at a load of 13 at 98228f0), the world at "
     "779x360 (dynamic resolution at its floor); the game's code 2.2-3.8 ms a frame, its GPU work 13 ms "
     "(p50) to 21 ms (p95): see the rendering topic"),
    ("vertex bytes per quad", "96", "<= 16",
     "render_bench", r"^BM_RenderCameraPath/0/", _counter("vertex_bytes_per_quad")),
    ("mesh vertices kept in CPU memory after upload (MB, end of the camera path)", "all (8.49)", "none",
     "render_bench", r"^BM_RenderCameraPath/0/", _counter("cpu_mesh_MB")),
    ("a solid chunk buried in solid neighbours (us)", "5.5-7.6", "< 0.1",
     "voxel_bench", r"^MeshBuried/", _counter("greedy_us", 2)),
    ("mesher gather on game-lit chunks: the border (rim) against the output floor", "16.2x, from 26 lookups and ~1,750 cells (gather 23x)", "<= 2x",
     "voxel_bench", r"^MeshGather/",
     lambda b: f"{b['rim_to_floor']:.2f}x (gather {b['gather_to_floor']:.1f}x)"),
    ("world start per chunk, view distance 16 against 4", "26 -> 45 us", "flat (+-15%)",
     "voxel_bench", r"^WorldStartPerChunk",
     lambda b: f"{b['vd4_us']:.1f} -> {b['vd16_us']:.1f} us ({b['ratio_16_to_4']:.2f})"),
    ("an idle frame at view distance 16 against 4", "2.9 -> 52 us", "independent of the view distance",
     "voxel_bench", r"^IdleFrame",
     lambda b: f"{b['vd4_us']:.3f} -> {b['vd16_us']:.3f} us ({b['ratio_16_to_4']:.2f})"),
]


def goals_table(runs):
    out = ["| figure | before | goal | this run |", "|---|---|---|---|"]
    for figure, before, goal, program, pattern, after in GOALS:
        text = after if isinstance(after, str) else "_not measured in this run_"
        if program and program in runs:
            for _, b in reported(runs[program]):
                if re.search(pattern, b["name"]) and not b.get("error_occurred"):
                    try:
                        text = after(b)
                    except (KeyError, TypeError, ValueError):
                        pass
                    break
        out.append(f"| {figure} | {before} | {goal} | {text} |")
    return "\n".join(out)


def load(results_dir):
    runs = {}
    for path in sorted(pathlib.Path(results_dir).glob("*.json")):
        try:
            data = json.loads(path.read_text())
        except (OSError, json.JSONDecodeError) as e:
            print(f"bench_report: {path}: unreadable ({e}); skipped", file=sys.stderr)
            continue
        runs[path.stem] = data
    return runs


def fmt(value):
    if isinstance(value, str):
        return value
    if value is None:
        return ""
    if float(value).is_integer() and abs(value) < 1e15:
        return f"{int(value):,}"
    if abs(value) >= 1000:
        return f"{value:,.0f}"
    if abs(value) >= 100:
        return f"{value:.0f}"
    if abs(value) >= 10:
        return f"{value:.1f}"
    if abs(value) >= 1 or value == 0:
        return f"{value:.2f}"
    return f"{value:.3f}"


def counters_of(b):
    return [k for k in b if k not in STANDARD and not k.endswith("_per_second")]


def reported(data):
    """The (index, row) pairs a program's results report: each benchmark once,
    as the median of its repetitions where it was repeated."""
    benchmarks = data.get("benchmarks", [])
    repeated = {b.get("run_name") for b in benchmarks
                if b.get("run_type") == "aggregate" and b.get("aggregate_name") == "median"}
    for i, b in enumerate(benchmarks):
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") != "median":
                continue
            name = re.sub(r"/repeats:\d+$", "", b["run_name"])
            b = dict(b, name=name, run_name=name)
            b["label"] = (b.get("label", "") + " " if b.get("label") else "") + \
                f"median of {b.get('repetitions', '?')}"
        elif b.get("run_name") in repeated:
            continue
        yield i, b


def add_ratios(rows, baseline):
    """Adds the ratio columns of a topic with a baseline; returns their names."""
    pattern, replacement, counters, *column = baseline
    column = column[0] if column else "ratio"
    by_name = {b["name"]: b for b in rows}
    for b in rows:
        base = by_name.get(re.sub(pattern, replacement, b["name"]))
        if not base or b.get("error_occurred") or base.get("error_occurred"):
            continue
        if base.get("time_unit") == b.get("time_unit") and base.get("real_time"):
            b[column] = round(b["real_time"] / base["real_time"], 3)
        for c in counters:
            if isinstance(b.get(c), (int, float)) and base.get(c):
                b[c + "_ratio"] = round(b[c] / base[c], 3)
    return [column] + [c + "_ratio" for c in counters]


def every_counter(rows):
    columns = []
    for b in rows:
        for k in counters_of(b):
            if k not in columns:
                columns.append(k)
    return columns


def table(rows, columns):
    if columns is None:
        columns = every_counter(rows)
    head = ["benchmark", "variant", "time", "CPU"] + columns
    out = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for b in rows:
        unit = b.get("time_unit", "ns")
        name = b.get("run_name", b["name"]).removeprefix("BM_")
        if b.get("error_occurred") or b.get("skipped"):
            cells = [name, b.get("label", ""), "skipped: " + b.get("error_message", b.get("skip_message", "")), ""]
            cells += [""] * len(columns)
        else:
            cells = [name, b.get("label", ""), f"{fmt(b['real_time'])} {unit}", f"{fmt(b['cpu_time'])} {unit}"]
            cells += [fmt(b.get(c)) for c in columns]
        out.append("| " + " | ".join(cells) + " |")
    return "\n".join(out)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    runs = load(sys.argv[1])
    if not runs:
        print(f"bench_report: no results in {sys.argv[1]}", file=sys.stderr)
        return 1
    claimed = set()
    lines = ["# Tombeck performance", ""]
    try:
        commit = subprocess.run(["git", "rev-parse", "--short", "HEAD"], capture_output=True, text=True,
                                cwd=pathlib.Path(__file__).resolve().parent).stdout.strip()
    except OSError:
        commit = ""
    ctx = next(iter(runs.values())).get("context", {})
    lines += [
        "Written by `scripts/bench` (Release build in build-bench, Google Benchmark JSON, "
        "`scripts/bench_report.py`); every figure in a table was measured in the same run as the others. "
        "Do not edit by hand.",
        "",
        f"- run: {datetime.date.today().isoformat()}" + (f", commit {commit}" if commit else ""),
        f"- machine: {ctx.get('num_cpus', '?')} CPUs at {ctx.get('mhz_per_cpu', '?')} MHz, "
        f"load average {', '.join(fmt(x) for x in ctx.get('load_avg', []))}",
        # The machine may be shared: each program's load (one minute) as it started.
        "- load at each program's start: " + ", ".join(
            f"{prog} {fmt(data.get('context', {}).get('load_avg', ['?'])[0])}" for prog, data in runs.items()),
        "",
    ]
    lines += ["## The phone's figures: before and goal", "",
              "Each figure the phone work set out to meet: before it (the main of commit e1ca40b, as measured "
              "then), the goal, and this run. The browser's row is measured apart (`bench/web/figures.js`).", "",
              goals_table(runs), ""]
    for title, text, program, pattern, columns, *baselines in TOPICS:
        rows = []
        for prog, data in runs.items():
            if program and prog != program:
                continue
            for i, b in reported(data):
                if re.search(pattern, b["name"]):
                    rows.append(dict(b))
                    claimed.add((prog, i))
        for baseline in baselines if rows else []:
            columns = (columns if columns is not None else every_counter(rows)) + add_ratios(rows, baseline)
        lines += [f"## {title}", "", text, ""]
        lines += [table(rows, columns) if rows else "_not measured in this run_", ""]
    rest = []
    for prog, data in runs.items():
        for i, b in reported(data):
            if (prog, i) not in claimed:
                b = dict(b)
                b["run_name"] = f"{prog}: {b.get('run_name', b['name'])}"
                rest.append(b)
    if rest:
        lines += ["## Other measurements", "", table(rest, None), ""]
    pathlib.Path(sys.argv[2]).write_text("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
