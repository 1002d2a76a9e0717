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
     "The camera path below with the window switched between 1280x720 and 2400x1080 (the world capped at "
     "1600x720, scaled once into the window under the interface) every 60 frames, so that both meet the "
     "machine's load alike; `fps_ratio` is the one over the other (the goal: at least 0.8). Before the one "
     "composite the 2400x1080 window went through two targets; measured that way beside 1280x720 (e1ca40b, "
     "separate runs in the same hour) it came to 0.42 to 0.48. Drawn at 1600x720 straight into a window "
     "of that size the world alone comes to about 0.85; the scaled copy takes the rest. In the browser "
     "(`bench/web/figures.js`, SwiftShader, a 2532x1170 canvas at DPR 3, walking), measured beside e1ca40b "
     "at a load of 13 to 40: before 31 to 66 ms a frame on average, 50 to 133 ms at the 95th percentile; "
     "after 17 to 37 ms, 16.8 to 67 ms (16.8 ms, every frame at 60 Hz, at a load of 13), the world "
     "drawn at 779x360 to 935x432 by dynamic resolution.",
     "render_bench", r"^BM_RenderRatio", ["fps_1280x720", "fps_2400x1080", "fps_ratio"]),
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
        "",
    ]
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
