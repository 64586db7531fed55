#!/usr/bin/env python3
"""Writes the game's design-time templates: ten levels, the player cars and the traffic cars.

Usage: tools/make_content.py [--check] [assets folder]   (default: assets/ of this repository)
       --check writes nothing and fails when a committed file differs from what it would write.

Writes Resources/Levels/Level0..9.json, Resources/Cars/Car0..5.json and Resources/Traffic/*.json.
Every layout comes from a fixed seed, so running it again reproduces the committed files byte for
byte. A level layout that breaks one of the rules below is thrown away and drawn again from the
next seed; curbside_content_check checks the written files through the engine's loader.

World: left-handed, y up, forward +z; a yaw of h degrees faces (sin h, 0, cos h).
"""

import json
import math
import os
import random
import sys

ROAD_WIDTH = 8.0
LANE_WIDTH = 4.5
MARKER_HEIGHT = 1.5  # the passenger walks to the marker's height less 1.5: the ground
MARKER_SIZE = [4.0, 3.5, 4.0]
PASSENGER_SIDE_OFFSET = 7.0  # from the road's centre line: about 0.9 s of walking at 8 units/s
PAVEMENT = 4.0  # width of the pavement either side of the road; the passengers wait on it
KERB = 0.4
FULL_SPEED = 40.0  # length units per second; the road animator's duration is length / 40
SAMPLE_STEP = 1.0
APRON_LENGTH = 40.0  # road drawn behind the start, so the car does not start at the road's edge

# Difficulty by level: road length, lanes, markers, the lane halves either side of the road and
# a factor on them, the first layout seed tried, and how many lanes follow another one closely.
# Longer lanes bring their three cars past the crossing less often: the first levels have long,
# quiet lanes, the last ones short, busy lanes and more of them. Lanes much shorter than about
# 45 units leave even a careful player no gap to cross in, so the last levels pair lanes instead
# (level 9 one pair, on lanes about as long as level 8's; level 10 two, on shorter lanes):
# the second lane of a pair lies closer behind the first than a car at full speed stops once its
# driver sees the need, so a late brake for it leaves the car standing in the first lane's
# traffic, while a player who waits for a gap in both crosses them together. Where the traffic
# stands when the player reaches each crossing depends on the layout, so the layout seeds are
# chosen with the difficulty battery (scripts/difficulty.sh) for a share of first tries won that
# falls level by level. The factor moves the traffic as well: level 3's lanes are shorter than
# level 4's, so that its first lane's first car reaches the crossing as the players who set off
# last get there and a few of them crash (with longer lanes every player crosses ahead of it).
LEVELS = [
    # target length, lanes, markers, lane half range, lane factor, layout, paired lanes
    (330, 1, 1, (45, 55), 3.0, 0, 0),
    (380, 2, 1, (42, 52), 2.4, 185, 0),
    (430, 2, 2, (40, 50), 1.35, 111, 0),
    (480, 3, 2, (38, 48), 1.7, 74, 0),
    (540, 3, 2, (36, 46), 1.5, 111, 0),
    (600, 4, 2, (35, 44), 1.3, 148, 0),
    (660, 4, 3, (34, 42), 1.15, 148, 0),
    (720, 5, 3, (33, 40), 1.0, 0, 0),
    (790, 6, 3, (32, 38), 0.98, 296, 1),
    (850, 7, 3, (30, 36), 0.8, 74, 2),
]
PAIR_GAP = (22, 27)  # along the road, from the first lane of a pair to the second


# ---------------------------------------------------------------------------------------------
# Small geometry in the ground plane (x, z).


def forward(yaw_deg):
    h = math.radians(yaw_deg)
    return (math.sin(h), math.cos(h))


def right_of(yaw_deg):
    h = math.radians(yaw_deg)
    return (math.cos(h), -math.sin(h))


def dist(a, b):
    return math.hypot(a[0] - b[0], a[1] - b[1])


def point_segment_distance(p, a, b):
    abx, abz = b[0] - a[0], b[1] - a[1]
    l2 = abx * abx + abz * abz
    u = 0.0 if l2 == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * abx + (p[1] - a[1]) * abz) / l2))
    return math.hypot(p[0] - a[0] - u * abx, p[1] - a[1] - u * abz)


def segments_cross(a, b, c, d):
    def orient(p, q, r):
        return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])

    o1, o2, o3, o4 = orient(a, b, c), orient(a, b, d), orient(c, d, a), orient(c, d, b)
    return (o1 > 0) != (o2 > 0) and (o3 > 0) != (o4 > 0)


def yaw_of(vx, vz):
    return math.degrees(math.atan2(vx, vz))


# ---------------------------------------------------------------------------------------------
# Roads: straights and arcs, sampled every unit of length.


class Path:
    def __init__(self):
        self.points = [(0.0, 0.0)]
        self.yaws = [0.0]

    @property
    def length(self):
        return (len(self.points) - 1) * SAMPLE_STEP

    def straight(self, length):
        self._advance(length, 0.0)

    def turn(self, radius, degrees):
        self._advance(radius * math.radians(abs(degrees)), degrees)

    def _advance(self, length, degrees):
        steps = max(1, int(round(length / SAMPLE_STEP)))
        turn_per_step = degrees / steps
        sub = 20  # integrate each unit in small steps so arcs stay round
        x, z = self.points[-1]
        yaw = self.yaws[-1]
        for _ in range(steps):
            for _ in range(sub):
                fx, fz = forward(yaw + turn_per_step / (2 * sub))
                x += fx * SAMPLE_STEP / sub
                z += fz * SAMPLE_STEP / sub
                yaw += turn_per_step / sub
            self.points.append((x, z))
            self.yaws.append(yaw)

    def at(self, distance):
        i = max(0, min(len(self.points) - 1, int(round(distance / SAMPLE_STEP))))
        return self.points[i], self.yaws[i]

    def distance_to(self, p, skip=None, stride=1):
        """Nearest distance from p to the road, leaving out the stretch `skip` = (d0, d1)."""
        best = float("inf")
        last = len(self.points) - 1
        for i in range(0, last, stride):
            d = i * SAMPLE_STEP
            if skip and skip[0] <= d <= skip[1]:
                continue
            j = min(i + stride, last)
            best = min(best, point_segment_distance(p, self.points[i], self.points[j]))
        return best

    def crossings(self, a, b):
        return [i * SAMPLE_STEP for i in range(len(self.points) - 1)
                if segments_cross(a, b, self.points[i], self.points[i + 1])]


def draw_road(rng, target):
    """Straights and turns, never heading back towards the camera (world -z)."""
    path = Path()
    path.straight(rng.uniform(55, 70))
    yaw = 0
    while path.length < target - 70:
        options = [d for d in (-90, -45, 45, 90) if -90 <= yaw + d <= 90]
        delta = rng.choice(options)
        path.turn(rng.uniform(24, 40), delta)
        yaw += delta
        path.straight(min(rng.uniform(45, 110), max(45.0, target - 45 - path.length)))
    path.straight(max(45.0, target - path.length))
    return path


def road_folds_back(path):
    """Two stretches of road far apart along it but close in the city."""
    pts = path.points[::4]
    for i in range(len(pts)):
        for j in range(i + 1, len(pts)):
            if (j - i) * 4 * SAMPLE_STEP > 70 and dist(pts[i], pts[j]) < 32:
                return True
    return False


# ---------------------------------------------------------------------------------------------
# Level layout: lanes across the road, markers on it, a passenger beside each marker.


class Layout:
    def __init__(self, index, seed):
        target, lanes, markers, (lo, hi), factor, _, pairs = LEVELS[index]
        halves = (lo * factor, hi * factor)
        rng = random.Random(seed)
        self.index = index
        self.road = draw_road(rng, target)
        length = self.road.length
        self.lanes = []  # (start, end, crossing distance)
        self.markers = []  # distances along the road
        self.ok = not road_folds_back(self.road) and 300 <= length <= 900
        if not self.ok:
            return
        crossings = self._spread(rng, lanes - pairs, 60, length - 50, 50, [])
        if crossings is not None and pairs:
            crossings = self._pair(rng, crossings, pairs, length - 50)
        if crossings is None:
            self.ok = False
            return
        markers_at = self._spread(rng, markers, 40, length - 35, 45, crossings)
        if markers_at is None:
            self.ok = False
            return
        for k, d in enumerate(sorted(crossings)):
            centre, yaw = self.road.at(d)
            rx, rz = right_of(yaw)
            sign = 1 if (k + index) % 2 == 0 else -1  # traffic alternates its direction
            a, b = rng.uniform(*halves), rng.uniform(*halves)
            start = (centre[0] - sign * rx * a, centre[1] - sign * rz * a)
            end = (centre[0] + sign * rx * b, centre[1] + sign * rz * b)
            self.lanes.append((start, end, d))
        self.markers = sorted(markers_at)
        self.passengers = []  # one waiting at the kerb beside each marker, in road order
        for m in self.markers:
            p, yaw = self.road.at(m)
            rx, rz = right_of(yaw)
            self.passengers.append((p[0] + rx * PASSENGER_SIDE_OFFSET,
                                    p[1] + rz * PASSENGER_SIDE_OFFSET))
        self.ok = self._valid()

    @staticmethod
    def _spread(rng, count, lo, hi, gap, avoid):
        """`count` distances in [lo, hi], `gap` apart and 30 from every distance in `avoid`."""
        for _ in range(400):
            picks = sorted(rng.uniform(lo, hi) for _ in range(count))
            if all(b - a >= gap for a, b in zip(picks, picks[1:])) and all(
                    abs(p - q) >= 30 for p in picks for q in avoid):
                return picks
        return None

    @staticmethod
    def _pair(rng, crossings, pairs, hi):
        """`pairs` of the crossings with a second one PAIR_GAP behind, 40 clear of the others."""
        for _ in range(400):
            firsts = rng.sample(crossings, pairs)
            seconds = [c + rng.uniform(*PAIR_GAP) for c in firsts]
            if all(s <= hi and all(abs(s - c) >= 40 for c in crossings if c != first)
                   for first, s in zip(firsts, seconds)):
                return sorted(crossings + seconds)
        return None

    def _valid(self):
        for start, end, d in self.lanes:
            # Exactly one crossing, and no other stretch of road near the lane.
            if len(self.road.crossings(start, end)) != 1:
                return False
            for i in range(0, len(self.road.points), 2):
                if abs(i * SAMPLE_STEP - d) > 18:
                    p = self.road.points[i]
                    if point_segment_distance(p, start, end) < ROAD_WIDTH / 2 + LANE_WIDTH + 6:
                        return False
        for i, (s1, e1, _) in enumerate(self.lanes):
            for s2, e2, _ in self.lanes[i + 1:]:
                if segments_cross(s1, e1, s2, e2) or min(
                        point_segment_distance(s1, s2, e2), point_segment_distance(e1, s2, e2),
                        point_segment_distance(s2, s1, e1), point_segment_distance(e2, s1, e1)) < 10:
                    return False
        for m in self.markers:
            p, _ = self.road.at(m)
            if any(point_segment_distance(p, s, e) < 20 for s, e, _ in self.lanes):
                return False
        for m, p in zip(self.markers, self.passengers):
            if any(point_segment_distance(p, s, e) < 10 for s, e, _ in self.lanes):
                return False
            if self.road.distance_to(p, (m - 20, m + 20)) <= 10:
                return False
        return True


def layout_for(index):
    for attempt in range(LEVELS[index][5], LEVELS[index][5] + 500):
        layout = Layout(index, 7919 * (index + 1) + attempt)
        if layout.ok:
            return layout
    raise SystemExit("no valid layout for level %d" % index)


# ---------------------------------------------------------------------------------------------
# Node helpers.


def r2(v):
    v = round(v, 2)
    return 0.0 if v == 0 else v


def vec(*values):
    return [r2(v) for v in values]


def node(name, position=None, components=None, children=None, **extra):
    n = {"name": name}
    n.update(extra)
    if position is not None:
        n["position"] = vec(*position)
    if components:
        n["components"] = components
    if children:
        n["children"] = children
    return n


def mesh(shape, size, color, **extra):
    c = {"type": "MeshRenderer", "shape": shape, "size": vec(*size), "color": vec(*color)}
    c.update(extra)
    return c


def box(name, position, size, color, **extra):
    return node(name, position, [mesh("Box", size, color)], **extra)


def particles(seed, **fields):
    c = {"type": "ParticleEffect", "playOnAwake": False, "seed": seed}
    c.update(fields)
    return c


# ---------------------------------------------------------------------------------------------
# Levels.

# Layers of flat paint, from the ground up, far enough apart that they never fight in the depth
# buffer (the renderer paints ribbon markings 0.02 above their ribbon).
PAVEMENT_LIFT = 0.0
LANE_LIFT = 0.025
KERB_LIFT = 0.05
ROAD_LIFT = 0.075
PAINT_LIFT = 0.11

GRASS = (0.45, 0.66, 0.36, 1)
ASPHALT = (0.25, 0.25, 0.28, 1)
PAVING = (0.74, 0.72, 0.68, 1)
KERB_STONE = (0.9, 0.89, 0.86, 1)
GLASS = (0.32, 0.48, 0.62, 1)
GLASS_LIT = (0.55, 0.72, 0.85, 1)
WHITE = (0.96, 0.96, 0.94, 1)
DARK = (0.14, 0.14, 0.16, 1)

FACADE_COLOURS = [
    (0.93, 0.83, 0.68, 1), (0.78, 0.82, 0.88, 1), (0.92, 0.66, 0.54, 1), (0.7, 0.8, 0.68, 1),
    (0.98, 0.92, 0.74, 1), (0.68, 0.72, 0.84, 1), (0.86, 0.6, 0.6, 1), (0.8, 0.76, 0.68, 1),
]
ROOF_COLOURS = [(0.5, 0.5, 0.54, 1), (0.62, 0.36, 0.3, 1), (0.42, 0.44, 0.5, 1)]
AWNING_COLOURS = [(0.85, 0.2, 0.2, 1), (0.15, 0.55, 0.35, 1), (0.2, 0.4, 0.8, 1),
                  (0.95, 0.6, 0.1, 1)]
SHIRT_COLOURS = [
    (0.9, 0.3, 0.3, 1), (0.3, 0.5, 0.9, 1), (0.3, 0.75, 0.4, 1), (0.95, 0.7, 0.2, 1),
    (0.7, 0.35, 0.8, 1),
]
TROUSER_COLOURS = [(0.2, 0.22, 0.35, 1), (0.3, 0.25, 0.2, 1), (0.15, 0.15, 0.17, 1)]
SKIN_COLOURS = [(0.96, 0.8, 0.66, 1), (0.78, 0.57, 0.42, 1), (0.55, 0.38, 0.27, 1)]
HAIR_COLOURS = [(0.2, 0.14, 0.1, 1), (0.85, 0.7, 0.35, 1), (0.12, 0.12, 0.12, 1)]


def road_knots(path):
    """A knot every 10 units; the spline derives smooth tangents between them."""
    step = int(10 / SAMPLE_STEP)
    idx = list(range(0, len(path.points), step))
    if idx[-1] != len(path.points) - 1:
        idx.append(len(path.points) - 1)
    return [vec(path.points[i][0], 0, path.points[i][1]) for i in idx]


def ribbon(spline, width, lift, colour, **extra):
    c = {"type": "MeshRenderer", "shape": "Ribbon", "spline": spline, "width": width,
         "elevation": lift, "color": list(colour)}
    c.update(extra)
    return c


def rotated(n, yaw):
    n["rotation"] = vec(0, yaw, 0)
    return n


def window_grid(face_x, frontage, floors, floor_height, base, lit_rng, across=None):
    """Windows on the face at local x = face_x, in rows per floor along z."""
    out = []
    count = max(1, int(frontage / 2.6))
    pitch = frontage / count
    sign = 1 if face_x > 0 else -1
    for f in range(floors):
        y = base + floor_height * (f + 0.55)
        for k in range(count):
            z = -frontage / 2 + pitch * (k + 0.5)
            colour = GLASS_LIT if lit_rng.random() < 0.2 else GLASS
            out.append(box("W%d_%d" % (f, k), (face_x + sign * 0.03, y, z),
                           (0.08, floor_height * 0.5, pitch * 0.55), colour))
    return out


def apartment(rng, frontage, depth, side):
    """A block of flats: rows of windows, a door, a parapet roof with a few roof boxes."""
    floors = rng.randint(2, 5)
    fh = 3.0
    h = floors * fh + 0.6
    face = -side * depth / 2  # the side that faces the road
    colour = rng.choice(FACADE_COLOURS)
    parts = [
        box("Body", (0, h / 2, 0), (depth, h, frontage), colour),
        box("Roof", (0, h + 0.15, 0), (depth + 0.3, 0.3, frontage + 0.3), rng.choice(ROOF_COLOURS)),
        box("Door", (face - side * 0.04, 1.2, rng.uniform(-frontage / 4, frontage / 4)),
            (0.1, 2.4, 1.4), (0.35, 0.22, 0.15, 1)),
        box("RoofBox", (rng.uniform(-depth / 4, depth / 4), h + 0.8, rng.uniform(-frontage / 4, frontage / 4)),
            (1.6, 1.0, 1.6), (0.6, 0.62, 0.64, 1)),
    ]
    parts += window_grid(face - side * 0.01, frontage, floors - 1, fh, fh, rng)
    return parts, h


def shop(rng, frontage, depth, side):
    """Two floors: a shop window and a striped awning under a row of windows."""
    h = 6.6
    face = -side * depth / 2
    colour = rng.choice(FACADE_COLOURS)
    awning = rng.choice(AWNING_COLOURS)
    sx = face - side * 0.05
    parts = [
        box("Body", (0, h / 2, 0), (depth, h, frontage), colour),
        box("Roof", (0, h + 0.15, 0), (depth + 0.3, 0.3, frontage + 0.3), rng.choice(ROOF_COLOURS)),
        box("ShopWindow", (sx, 1.5, 0), (0.1, 2.2, frontage * 0.7), GLASS_LIT),
        box("Sign", (sx - side * 0.05, 3.3, 0), (0.12, 0.7, frontage * 0.6), WHITE),
        node("Awning", (face - side * 0.8, 2.9, 0), [mesh("Box", (1.6, 0.12, frontage * 0.8), awning)],
             rotation=vec(0, 0, side * 18)),
    ]
    parts += window_grid(face - side * 0.01, frontage, 1, 3.0, 3.6, rng)
    return parts, h


def tower(rng, frontage, depth, side):
    """An office tower: glass bands between the floors."""
    floors = rng.randint(6, 9)
    fh = 3.2
    h = floors * fh
    colour = rng.choice(FACADE_COLOURS[1::2])
    face = -side * depth / 2
    parts = [
        box("Body", (0, h / 2, 0), (depth, h, frontage), colour),
        box("Top", (0, h + 0.4, 0), (depth * 0.6, 0.8, frontage * 0.6), (0.55, 0.57, 0.6, 1)),
        box("Entrance", (face - side * 0.04, 1.3, 0), (0.1, 2.6, 3.0), GLASS_LIT),
    ]
    for f in range(1, floors):
        parts.append(box("Band%d" % f, (face - side * 0.02, fh * (f + 0.5), 0),
                         (0.08, fh * 0.55, frontage - 1.0), GLASS))
    return parts, h


def house(rng, frontage, depth, side):
    """A small house under a pitched roof."""
    h = 3.6
    colour = rng.choice(FACADE_COLOURS)
    roof = rng.choice(ROOF_COLOURS[1:])
    face = -side * depth / 2
    slope = math.degrees(math.atan2(1.8, depth / 2))
    half = math.hypot(1.8, depth / 2)
    parts = [
        box("Body", (0, h / 2, 0), (depth, h, frontage), colour),
        node("RoofA", (-depth / 4, h + 0.9, 0), [mesh("Box", (half + 0.3, 0.25, frontage + 0.4), roof)],
             rotation=vec(0, 0, slope)),
        node("RoofB", (depth / 4, h + 0.9, 0), [mesh("Box", (half + 0.3, 0.25, frontage + 0.4), roof)],
             rotation=vec(0, 0, -slope)),
        box("Door", (face - side * 0.04, 1.1, -frontage / 4), (0.1, 2.2, 1.1), (0.45, 0.25, 0.15, 1)),
        box("Window", (face - side * 0.04, 1.9, frontage / 5), (0.1, 1.2, 1.6), GLASS),
    ]
    return parts, h + 1.8


BUILDING_KINDS = [(apartment, 4), (shop, 3), (tower, 1), (house, 2)]


def pick_kind(rng):
    total = sum(w for _, w in BUILDING_KINDS)
    x = rng.uniform(0, total)
    for kind, w in BUILDING_KINDS:
        x -= w
        if x <= 0:
            return kind
    return BUILDING_KINDS[-1][0]


def tree(name, at):
    return node(name, (at[0], 0, at[1]), None, [
        box("Trunk", (0, 0.9, 0), (0.3, 1.8, 0.3), (0.45, 0.3, 0.18, 1)),
        node("Crown", (0, 2.6, 0), [mesh("Cylinder", (2.4, 1.8, 2.4), (0.3, 0.58, 0.28, 1))]),
        node("CrownTop", (0, 3.7, 0), [mesh("Cylinder", (1.5, 0.9, 1.5), (0.38, 0.68, 0.32, 1))]),
    ])


def lamp(name, at, yaw, side):
    """A street lamp at the kerb, its arm over the road."""
    return rotated(node(name, (at[0], 0, at[1]), None, [
        box("Pole", (0, 2.6, 0), (0.18, 5.2, 0.18), (0.3, 0.32, 0.35, 1)),
        box("Arm", (-side * 0.7, 5.15, 0), (1.5, 0.12, 0.12), (0.3, 0.32, 0.35, 1)),
        box("Light", (-side * 1.35, 5.02, 0), (0.7, 0.16, 0.4), (1, 0.95, 0.75, 1)),
    ]), yaw)


def bench(name, at, yaw, side):
    return rotated(node(name, (at[0], 0, at[1]), None, [
        box("Seat", (0, 0.45, 0), (0.55, 0.1, 1.8), (0.6, 0.4, 0.22, 1)),
        box("Back", (side * 0.25, 0.8, 0), (0.08, 0.5, 1.8), (0.6, 0.4, 0.22, 1)),
        box("Legs", (0, 0.2, 0), (0.45, 0.4, 1.5), (0.25, 0.25, 0.27, 1)),
    ]), yaw)


def planter(name, at, yaw):
    return rotated(node(name, (at[0], 0, at[1]), None, [
        box("Tub", (0, 0.35, 0), (1.0, 0.7, 1.8), (0.6, 0.58, 0.55, 1)),
        box("Plants", (0, 0.8, 0), (0.8, 0.35, 1.6), (0.35, 0.62, 0.3, 1)),
        box("Flowers", (0, 1.0, 0), (0.5, 0.12, 1.2), (0.95, 0.45, 0.6, 1)),
    ]), yaw)


def bus_stop(name, at, yaw, side):
    """The shelter the passenger waits by, so each stop reads as one from afar."""
    return rotated(node(name, (at[0], 0, at[1]), None, [
        box("Roof", (0, 2.5, 0), (1.6, 0.12, 3.0), (0.2, 0.45, 0.85, 1)),
        box("Back", (side * 0.75, 1.25, 0), (0.08, 2.4, 3.0), (0.75, 0.85, 0.9, 1)),
        box("Post", (-side * 0.75, 1.25, 1.4), (0.1, 2.5, 0.1), (0.3, 0.32, 0.35, 1)),
        box("Sign", (-side * 0.75, 2.9, 1.4), (0.1, 0.7, 0.7), (0.2, 0.45, 0.85, 1)),
        box("SignMark", (-side * 0.81, 2.9, 1.4), (0.02, 0.4, 0.4), WHITE),
        box("Seat", (side * 0.4, 0.5, 0), (0.5, 0.08, 2.2), (0.6, 0.4, 0.22, 1)),
    ]), yaw)


class Occupancy:
    """Footprints placed so far (discs in the ground plane)."""

    def __init__(self):
        self.discs = []

    def free(self, c, r):
        return all(dist(c, d) > r + dr for d, dr in self.discs)

    def take(self, c, r):
        self.discs.append((c, r))


def city(layout, rng):
    """Buildings in rows along both sides of the road, and the street furniture in front."""
    road = layout.road
    length = road.length
    kerb_edge = ROAD_WIDTH / 2 + KERB
    front = kerb_edge + PAVEMENT  # where the façades stand
    lanes = [(s, e) for s, e, _ in layout.lanes]
    end, _ = road.at(length)
    taken = Occupancy()
    for p in layout.passengers:
        taken.take(p, 3.0)
    taken.take(end, 12.0)
    taken.take((0.0, -APRON_LENGTH / 2), APRON_LENGTH / 2)

    def clear_of_lanes(c, r, margin):
        return all(point_segment_distance(c, s, e) > r + LANE_WIDTH / 2 + margin for s, e in lanes)

    def clear_of_road(points, edge, at):
        # Near stretches of road sample by the unit, the rest coarsely (the road never folds
        # back closer than 32 units).
        near = (at - 80, at + 80)
        return all(road.distance_to(p, skip=near, stride=6) > edge and
                   min(point_segment_distance(p, road.points[i], road.points[i + 1])
                       for i in range(max(0, int(near[0])), min(len(road.points) - 1, int(near[1]))))
                   > edge for p in points)

    out = []
    for row, (setback, size) in enumerate(((0.0, (8, 14)), (16.0, (10, 16)))):
        for side in (-1, 1):
            d = rng.uniform(2, 8)
            while d < length + 10:
                frontage, depth = rng.uniform(*size), rng.uniform(9, 13)
                p, yaw = road.at(d + frontage / 2)
                rx, rz = right_of(yaw)
                fx, fz = forward(yaw)
                off = front + setback + depth / 2 + 0.1
                c = (p[0] + side * rx * off, p[1] + side * rz * off)
                corners = [(c[0] + side * rx * a * depth / 2 + fx * b * frontage / 2,
                            c[1] + side * rz * a * depth / 2 + fz * b * frontage / 2)
                           for a in (-1, 1) for b in (-1, 1)]
                reach = math.hypot(frontage, depth) / 2
                if (taken.free(c, reach * 0.8) and clear_of_lanes(c, reach, 1.5) and
                        clear_of_road(corners + [c], front - 0.2, d)):
                    taken.take(c, reach * 0.8)
                    kind = pick_kind(rng) if row == 0 else rng.choice((apartment, tower))
                    parts, _ = kind(rng, frontage, depth, side)
                    out.append(rotated(node("B%d" % len(out), (c[0], 0, c[1]), None, parts), yaw))
                    d += frontage + rng.uniform(0.8, 3.0)
                else:
                    d += 3.0

    # The pavement in front: lamps at the kerb, trees, benches and planters between them.
    furniture = []
    for side in (-1, 1):
        d = rng.uniform(6, 14)
        k = 0
        while d < length - 4:
            p, yaw = road.at(d)
            rx, rz = right_of(yaw)
            k += 1
            kind = ("lamp", "tree", "bench", "tree", "planter")[k % 5]
            off = kerb_edge + (0.5 if kind == "lamp" else PAVEMENT - 1.2)
            c = (p[0] + side * rx * off, p[1] + side * rz * off)
            if (taken.free(c, 1.2) and clear_of_lanes(c, 1.0, 1.0) and
                    clear_of_road([c], kerb_edge + 0.2, d)):
                taken.take(c, 1.2)
                name = "F%d" % len(furniture)
                if kind == "lamp":
                    furniture.append(lamp(name, c, yaw, side))
                elif kind == "tree":
                    furniture.append(tree(name, c))
                elif kind == "bench":
                    furniture.append(bench(name, c, yaw, side))
                else:
                    furniture.append(planter(name, c, yaw))
            d += rng.uniform(9, 13)
    return out + furniture


def zebra(name, centre, yaw):
    """Stripes across the road, drawn as paint above it."""
    stripes = []
    count = 7
    pitch = ROAD_WIDTH / count
    for i in range(count):
        x = -ROAD_WIDTH / 2 + pitch * (i + 0.5)
        stripes.append(node("S%d" % i, (x, 0, 0), [mesh("Plane", (pitch * 0.55, 1, 2.4), WHITE)]))
    return rotated(node(name, (centre[0], PAINT_LIFT, centre[1]), None, stripes), yaw)


def crossings(layout):
    """A zebra on the road either side of each lane, warning of the traffic ahead."""
    out = []
    for k, (_, _, d) in enumerate(layout.lanes):
        for j, dd in enumerate((-(LANE_WIDTH / 2 + 2.2), LANE_WIDTH / 2 + 2.2)):
            p, yaw = layout.road.at(d + dd)
            out.append(zebra("Zebra%d_%d" % (k, j), p, yaw))
    return out


def marker(k, position, yaw):
    gold, orange = (1, 0.8, 0.1, 1), (1, 0.5, 0.1, 1)
    return node(
        "CheckPoint%d" % k, (position[0], MARKER_HEIGHT, position[1]),
        [
            {"type": "Collider", "isTrigger": True, "size": MARKER_SIZE},
            {"type": "TweenAnimation", "property": "LocalHeight", "value": [0, 0.5, 0],
             "relative": True, "duration": 0.8, "ease": "InOutSine", "loops": -1,
             "loopType": "Yoyo", "id": "ByDefaultMoving"},
            {"type": "TweenAnimation", "property": "LocalRotation", "value": [0, 360, 0],
             "duration": 2.5, "ease": "Linear", "loops": -1, "loopType": "Restart",
             "id": "ByDefaultMoving"},
        ],
        [
            node("Ring", (0, -1.3, 0), [mesh("Cylinder", (3.6, 0.08, 3.6), gold)]),
            node("RingInner", (0, -1.25, 0), [mesh("Cylinder", (2.8, 0.08, 2.8), orange)]),
            node("Pin", (0, 0.2, 0), [mesh("Box", (0.35, 2.2, 0.35), gold)]),
            node("Board", (0, 1.9, 0), [mesh("Box", (1.7, 1.7, 0.2), orange)],
                 rotation=[0, 0, 45]),
            node("BoardFace", (0, 1.9, 0), [mesh("Box", (1.2, 1.2, 0.26), WHITE)],
                 rotation=[0, 0, 45]),
            node("BoardMark", (0, 1.9, 0), [mesh("Box", (0.7, 0.7, 0.3), (0.9, 0.15, 0.1, 1))],
                 rotation=[0, 0, 45]),
        ],
        tag="CheckPointToPick", rotation=vec(0, yaw, 0))


def stop_bay(k, position, yaw):
    """Paint on the road at a stop: a yellow box the car pulls into."""
    y = (1, 0.82, 0.15, 1)
    half = ROAD_WIDTH / 2 - 0.6
    return rotated(node("StopBay%d" % k, (position[0], PAINT_LIFT, position[1]), None, [
        node("Front", (0, 0, 3.2), [mesh("Plane", (2 * half, 1, 0.35), y)]),
        node("Back", (0, 0, -3.2), [mesh("Plane", (2 * half, 1, 0.35), y)]),
        node("Left", (-half, 0, 0), [mesh("Plane", (0.35, 1, 6.4), y)]),
        node("Right", (half, 0, 0), [mesh("Plane", (0.35, 1, 6.4), y)]),
    ]), yaw)


def person(rng, name, position, facing, **extra):
    """A small figure: legs, body, arms, head and hair."""
    shirt = rng.choice(SHIRT_COLOURS)
    trousers = rng.choice(TROUSER_COLOURS)
    skin = rng.choice(SKIN_COLOURS)
    hair = rng.choice(HAIR_COLOURS)
    parts = [
        box("LegLeft", (-0.14, 0.42, 0), (0.2, 0.84, 0.24), trousers),
        box("LegRight", (0.14, 0.42, 0), (0.2, 0.84, 0.24), trousers),
        box("Shoes", (0, 0.05, 0.04), (0.52, 0.1, 0.34), DARK),
        box("Body", (0, 1.15, 0), (0.56, 0.66, 0.32), shirt),
        box("ArmLeft", (-0.36, 1.1, 0), (0.14, 0.62, 0.18), shirt),
        box("ArmRight", (0.36, 1.1, 0), (0.14, 0.62, 0.18), shirt),
        box("HandLeft", (-0.36, 0.74, 0), (0.12, 0.12, 0.14), skin),
        box("HandRight", (0.36, 0.74, 0), (0.12, 0.12, 0.14), skin),
        node("Head", (0, 1.7, 0), [mesh("Sphere", (0.42, 0.46, 0.42), skin)]),
        box("Hair", (0, 1.86, -0.03), (0.44, 0.16, 0.42), hair),
    ]
    return node(name, (position[0], 0, position[1]), extra.pop("components", None), parts,
                rotation=vec(0, yaw_of(facing[0] - position[0], facing[1] - position[1]), 0),
                **extra)


def passenger(rng, k, position, towards):
    # Only the first waits active; each one that boards wakes the next (Passenger).
    return person(rng, "Passenger%d" % k, position, towards, active=False, components=[
        {"type": "Passenger", "moveSpeed": 8},
        {"type": "AnimationController", "parameters": [{"name": "Walk", "type": "Bool"}],
         "states": [{"name": "Walk", "when": "Walk"}], "defaultState": "Idle"},
    ])


def finish(path):
    end, yaw = path.at(path.length)
    half = ROAD_WIDTH / 2 + 1
    squares = 10
    size = (2 * half + 0.6) / squares
    banner = []
    for row in range(2):
        for i in range(squares):
            colour = DARK if (i + row) % 2 else WHITE
            banner.append(box("C%d_%d" % (row, i), (-half - 0.3 + size * (i + 0.5), 6.6 - row * size, 0),
                              (size, size, 0.3), colour))
    line = []
    cells = 8
    cell = ROAD_WIDTH / cells
    for row in range(2):
        for i in range(cells):
            if (i + row) % 2 == 0:
                line.append(node("L%d_%d" % (row, i),
                                 (-ROAD_WIDTH / 2 + cell * (i + 0.5), PAINT_LIFT, (row - 0.5) * cell),
                                 [mesh("Plane", (cell, 1, cell), WHITE)]))
    posts = [
        box("PostLeft", (-half, 3.4, 0), (0.6, 6.8, 0.6), (0.9, 0.2, 0.2, 1)),
        box("PostRight", (half, 3.4, 0), (0.6, 6.8, 0.6), (0.9, 0.2, 0.2, 1)),
        node("BallLeft", (-half, 7.2, 0), [mesh("Sphere", (1.0, 1.0, 1.0), (1, 0.8, 0.1, 1))]),
        node("BallRight", (half, 7.2, 0), [mesh("Sphere", (1.0, 1.0, 1.0), (1, 0.8, 0.1, 1))]),
    ]
    return node("Finish", (end[0], 0, end[1]), None, posts + banner + line, rotation=vec(0, yaw, 0))


def start_area():
    """The apron behind the start, a pavement around it and the start line."""
    line = []
    cells = 8
    cell = ROAD_WIDTH / cells
    for i in range(cells):
        line.append(node("S%d" % i, (-ROAD_WIDTH / 2 + cell * (i + 0.5), PAINT_LIFT, 2.0),
                         [mesh("Plane", (cell * 0.5, 1, 0.6), WHITE)]))
    width = ROAD_WIDTH + 2 * (KERB + PAVEMENT)
    return node("StartApron", None, None, [
        node("Asphalt", (0, ROAD_LIFT, -APRON_LENGTH / 2),
             [mesh("Plane", (ROAD_WIDTH, 1, APRON_LENGTH), ASPHALT)]),
        node("Kerb", (0, KERB_LIFT, -APRON_LENGTH / 2),
             [mesh("Plane", (ROAD_WIDTH + 2 * KERB, 1, APRON_LENGTH), KERB_STONE)]),
        node("Pavement", (0, PAVEMENT_LIFT, -APRON_LENGTH / 2),
             [mesh("Plane", (width, 1, APRON_LENGTH), PAVING)]),
        *line,
    ])


def level(index):
    layout = layout_for(index)
    road = layout.road
    rng = random.Random(104729 + index)
    buildings = city(layout, rng)
    xs = [p[0] for p in road.points]
    zs = [p[1] for p in road.points]
    x0, x1, z0, z1 = min(xs), max(xs), min(zs), max(zs)
    lanes = []
    for k, (start, end, _) in enumerate(layout.lanes):
        path = "Traffic/Lane%d" % k
        lanes.append(node("Lane%d" % k, None, [
            {"type": "SplineContainer",
             "spline": {"closed": False, "knots": [vec(start[0], 0, start[1]),
                                                   vec(end[0], 0, end[1])]}},
            ribbon(path, LANE_WIDTH, LANE_LIFT, ASPHALT, ribbonStep=2,
                   edgeMarkingColor=[1, 1, 1, 1], markingWidth=0.25),
        ]))
    markers, bays = [], []
    for k, d in enumerate(layout.markers):
        p, yaw = road.at(d)
        markers.append(marker(k, p, yaw))
        bays.append(stop_bay(k, p, yaw))
    people = random.Random(7 + index)
    passengers, stops = [], []
    for k, (d, p) in enumerate(zip(layout.markers, layout.passengers)):
        at, yaw = road.at(d)
        passengers.append(passenger(people, k, p, at))
        rx, rz = right_of(yaw)
        shelter = (at[0] + rx * (PASSENGER_SIDE_OFFSET + 1.2), at[1] + rz * (PASSENGER_SIDE_OFFSET + 1.2))
        fx, fz = forward(yaw)
        stops.append(bus_stop("BusStop%d" % k, (shelter[0] - fx * 2.2, shelter[1] - fz * 2.2),
                              yaw, 1))
    ground_size = (x1 - x0 + 160, 1, z1 - z0 + 160)
    pavement_width = ROAD_WIDTH + 2 * (KERB + PAVEMENT)
    children = [
        node("Ground", ((x0 + x1) / 2, -0.03, (z0 + z1) / 2), [mesh("Plane", ground_size, GRASS)]),
        node("Road", None, [
            {"type": "SplineContainer", "spline": {"closed": False, "knots": road_knots(road)}},
            ribbon("Road", ROAD_WIDTH, ROAD_LIFT, ASPHALT, ribbonStep=1,
                   edgeMarkingColor=[1, 1, 1, 1], centerMarkingColor=[1, 0.85, 0.2, 1],
                   centerDashLength=3),
        ], [
            node("Kerb", None, [ribbon("Road", ROAD_WIDTH + 2 * KERB, KERB_LIFT, KERB_STONE,
                                       ribbonStep=1)]),
            node("Pavement", None, [ribbon("Road", pavement_width, PAVEMENT_LIFT, PAVING,
                                           ribbonStep=1, edgeMarkingColor=[0.6, 0.58, 0.55, 1],
                                           markingWidth=0.3)]),
        ]),
        start_area(),
        node("CarMount", None, [
            {"type": "SplineAnimator", "container": "Road", "method": "Time",
             "duration": r2(road.length / FULL_SPEED), "loopMode": "Once", "playOnAwake": False,
             "alignment": "Tangent", "upAxis": "World"},
        ]),
        node("Passengers", None, None, passengers),
        node("Traffic", None, None, lanes),
        *markers,
        finish(road),
        node("Markings", None, None, bays + crossings(layout)),
        node("City", None, None, buildings + stops),
    ]
    return node("Level%d" % index, None, [{
        "type": "Level", "roadAnimator": "CarMount", "levelIndex": index, "car": "CarMount",
        "pickAndDropCustomersParent": "Passengers", "aiCarsParent": "Traffic",
    }], children)


# ---------------------------------------------------------------------------------------------
# Vehicles: bodies built from pieces (body, bonnet, cabin with its windows, bumpers, lights) on
# wheels with tyres and rims. Local frame: x right, y up, +z forward, the ground at y = 0.


def wheel_nodes(w, axles, radius, prefix=""):
    """A wheel each side of every axle (z positions); the first four are named for the Player."""
    names = [("FrontLeft", -1), ("FrontRight", 1), ("RearLeft", -1), ("RearRight", 1)]
    wheels = []
    for a, z in enumerate(axles):
        for side in (-1, 1):
            k = len(wheels)
            name = names[k][0] if k < 4 else "Extra%d" % (k - 4)
            x = side * (w / 2 - 0.18)
            wheels.append(node(name, (x, radius, z), None, [
                node("Tyre", None, [mesh("Cylinder", (2 * radius, 0.34, 2 * radius), DARK)],
                     rotation=[0, 0, 90]),
                node("Rim", (side * 0.03, 0, 0),
                     [mesh("Cylinder", (1.2 * radius, 0.34, 1.2 * radius), (0.78, 0.78, 0.8, 1))],
                     rotation=[0, 0, 90]),
                box("Spoke", (side * 0.18, 0, 0), (0.04, 1.1 * radius, 0.22), (0.4, 0.4, 0.42, 1)),
            ]))
    return wheels


def lights(w, l, y, front=True, rear=True):
    out = []
    for side, name in ((-1, "Left"), (1, "Right")):
        x = side * (w / 2 - 0.3)
        if front:
            out.append(box("Headlight" + name, (x, y, l / 2 + 0.02), (0.42, 0.2, 0.06),
                           (1, 0.98, 0.8, 1)))
        if rear:
            out.append(box("Taillight" + name, (x, y, -l / 2 - 0.02), (0.36, 0.18, 0.06),
                           (0.9, 0.1, 0.1, 1)))
    return out


def bumpers(w, l, y, colour=(0.2, 0.2, 0.22, 1)):
    return [box("BumperFront", (0, y, l / 2 + 0.05), (w + 0.04, 0.26, 0.2), colour),
            box("BumperRear", (0, y, -l / 2 - 0.05), (w + 0.04, 0.26, 0.2), colour)]


def cabin(w, base, height, length, z, colour, roof_overhang=0.04):
    """Glass all round under a roof in the body colour that is shorter than the glass, so the
    windscreen and the rear window show from above as well as from the side."""
    return [
        box("Windows", (0, base + height / 2, z), (w - 0.06, height, length), GLASS),
        box("Pillars", (0, base + height * 0.4, z), (w - 0.02, height * 0.22, length * 0.35), colour),
        box("Roof", (0, base + height + 0.04, z - 0.05),
            (w - 0.12 + roof_overhang, 0.1, length * 0.62 + roof_overhang), colour),
    ]


def car_body(kind, colour, w=1.9, l=4.2):
    """Parts of a passenger car of a kind, and its wheel axles and radius."""
    r = 0.38
    sill = 0.35
    trim = (0.18, 0.18, 0.2, 1)
    parts = []
    if kind == "hatchback":
        l = 3.9
        bh = 0.62
        parts += [box("Body", (0, sill + bh / 2, 0), (w, bh, l), colour),
                  box("Bonnet", (0, sill + bh + 0.05, l / 2 - 0.55), (w - 0.16, 0.1, 1.1), colour)]
        parts += cabin(w - 0.1, sill + bh, 0.68, 2.3, -0.45, colour)
        parts += [box("Stripe", (0, sill + bh * 0.55, 0), (w + 0.02, 0.08, l * 0.8), WHITE)]
    elif kind == "sedan" or kind == "taxi":
        l = 4.3
        bh = 0.58
        parts += [box("Body", (0, sill + bh / 2, 0), (w, bh, l), colour),
                  box("Bonnet", (0, sill + bh + 0.04, l / 2 - 0.62), (w - 0.14, 0.08, 1.2), colour),
                  box("Boot", (0, sill + bh + 0.04, -l / 2 + 0.45), (w - 0.14, 0.08, 0.8), colour)]
        parts += cabin(w - 0.12, sill + bh, 0.62, 2.1, -0.2, colour)
        if kind == "taxi":
            parts += [box("RoofSign", (0, sill + bh + 0.62 + 0.26, -0.2), (0.8, 0.3, 0.4),
                          (1, 1, 0.92, 1)),
                      box("RoofSignText", (0, sill + bh + 0.62 + 0.26, -0.2), (0.5, 0.16, 0.44),
                          DARK)]
            for i in range(6):
                parts.append(box("Check%d" % i, (0, sill + bh * 0.5, -1.25 + 0.5 * i),
                                 (w + 0.02, 0.14, 0.25), DARK if i % 2 == 0 else colour))
    elif kind == "sports":
        l = 4.3
        bh = 0.48
        sill = 0.28
        r = 0.36
        parts += [box("Body", (0, sill + bh / 2, 0), (w + 0.05, bh, l), colour),
                  box("Bonnet", (0, sill + bh + 0.03, l / 2 - 0.8), (w - 0.3, 0.06, 1.5), colour),
                  box("Stripe", (0, sill + bh + 0.07, 0.4), (0.5, 0.04, l - 0.8), WHITE)]
        parts += cabin(w - 0.25, sill + bh, 0.5, 1.8, -0.5, colour)
        parts += [box("Spoiler", (0, sill + bh + 0.42, -l / 2 + 0.22), (w - 0.05, 0.07, 0.45), trim),
                  box("SpoilerStandL", (-0.6, sill + bh + 0.2, -l / 2 + 0.22), (0.1, 0.38, 0.16), trim),
                  box("SpoilerStandR", (0.6, sill + bh + 0.2, -l / 2 + 0.22), (0.1, 0.38, 0.16), trim)]
    elif kind == "pickup":
        l = 4.4
        bh = 0.72
        r = 0.44
        sill = 0.42
        parts += [box("Body", (0, sill + bh / 2, 0), (w, bh, l), colour),
                  box("Bonnet", (0, sill + bh + 0.04, l / 2 - 0.6), (w - 0.14, 0.08, 1.1), colour)]
        parts += cabin(w - 0.08, sill + bh, 0.72, 1.5, 0.45, colour)
        bed_z = -l / 2 + 0.95
        parts += [box("BedFloor", (0, sill + bh + 0.01, bed_z), (w - 0.3, 0.04, 1.8), (0.25, 0.22, 0.2, 1)),
                  box("BedLeft", (-w / 2 + 0.08, sill + bh + 0.2, bed_z), (0.14, 0.4, 1.9), colour),
                  box("BedRight", (w / 2 - 0.08, sill + bh + 0.2, bed_z), (0.14, 0.4, 1.9), colour),
                  box("Tailgate", (0, sill + bh + 0.2, -l / 2 + 0.07), (w, 0.4, 0.14), colour)]
    elif kind == "suv":
        l = 4.3
        bh = 0.78
        r = 0.46
        sill = 0.45
        parts += [box("Body", (0, sill + bh / 2, 0), (w, bh, l), colour),
                  box("Bonnet", (0, sill + bh + 0.04, l / 2 - 0.5), (w - 0.14, 0.08, 0.9), colour)]
        parts += cabin(w - 0.06, sill + bh, 0.78, 2.9, -0.55, colour, roof_overhang=0.1)
        top = sill + bh + 0.78
        parts += [box("RailLeft", (-w / 2 + 0.2, top + 0.12, -0.55), (0.08, 0.08, 2.6), trim),
                  box("RailRight", (w / 2 - 0.2, top + 0.12, -0.55), (0.08, 0.08, 2.6), trim),
                  node("Spare", (0, sill + bh * 0.7, -l / 2 - 0.15),
                       [mesh("Cylinder", (0.8, 0.25, 0.8), DARK)], rotation=[90, 0, 0]),
                  box("Guard", (0, sill + 0.15, l / 2 + 0.12), (w - 0.3, 0.3, 0.1), trim)]
    parts += bumpers(w, l, sill + 0.1)
    parts += lights(w, l, sill + 0.38)
    axles = (l / 2 - r - 0.4, -l / 2 + r + 0.45)
    return parts, axles, r, l


def van_body(colour):
    w, l, r = 2.1, 5.0, 0.42
    sill = 0.4
    h = 2.0
    parts = [
        box("Body", (0, sill + h / 2, -0.2), (w, h, l - 0.4), colour),
        box("Nose", (0, sill + 0.45, l / 2 - 0.35), (w, 0.9, 0.7), colour),
        box("Windscreen", (0, sill + 1.35, l / 2 - 0.38), (w - 0.2, 0.8, 0.04), GLASS),
        box("SideWindows", (0, sill + 1.4, l / 2 - 1.1), (w + 0.02, 0.7, 1.2), GLASS),
        box("RearWindows", (0, sill + 1.4, -l / 2 - 0.02), (w - 0.4, 0.6, 0.04), GLASS),
        box("DoorLine", (0, sill + 1.0, 0.6), (w + 0.02, 1.6, 0.05), (0.6, 0.6, 0.6, 1)),
        box("Band", (0, sill + 0.75, -0.5), (w + 0.02, 0.25, 2.8), (0.9, 0.35, 0.1, 1)),
    ]
    parts += bumpers(w, l, sill + 0.1)
    parts += lights(w, l, sill + 0.55)
    return parts, (l / 2 - r - 0.45, -l / 2 + r + 0.5), r, w, l, sill + h


def truck_body(colour):
    w, l, r = 2.4, 7.0, 0.5
    sill = 0.55
    cab_l = 1.8
    parts = [
        box("Chassis", (0, sill + 0.2, 0), (w - 0.2, 0.4, l), DARK),
        box("Cab", (0, sill + 1.25, l / 2 - cab_l / 2), (w, 1.9, cab_l), colour),
        box("Windscreen", (0, sill + 1.65, l / 2 + 0.01), (w - 0.3, 0.8, 0.04), GLASS),
        box("CabWindows", (0, sill + 1.65, l / 2 - 0.6), (w + 0.02, 0.7, 0.9), GLASS),
        box("Grille", (0, sill + 0.7, l / 2 + 0.01), (w - 0.6, 0.5, 0.04), (0.6, 0.6, 0.62, 1)),
        box("Container", (0, sill + 1.6, -cab_l / 2 - 0.1), (w, 2.6, l - cab_l - 0.2),
            (0.92, 0.92, 0.9, 1)),
        box("Logo", (0, sill + 1.6, -cab_l / 2 - 0.1), (w + 0.02, 0.8, 2.6), colour),
    ]
    parts += bumpers(w, l, sill + 0.1)
    parts += lights(w, l, sill + 0.45)
    return parts, (l / 2 - r - 0.5, -l / 2 + r + 1.3, -l / 2 + r + 0.2), r, w, l, sill + 2.9


def bus_body(colour):
    w, l, r = 2.5, 9.0, 0.5
    sill = 0.45
    h = 2.6
    parts = [
        box("Body", (0, sill + h / 2, 0), (w, h, l), colour),
        box("Windows", (0, sill + 1.75, -0.3), (w + 0.02, 0.9, l - 1.6), GLASS),
        box("Windscreen", (0, sill + 1.55, l / 2 + 0.01), (w - 0.25, 1.4, 0.04), GLASS),
        box("Door", (w / 2 + 0.01, sill + 1.1, l / 2 - 1.1), (0.04, 2.1, 1.0), GLASS),
        box("Skirt", (0, sill + 0.45, 0), (w + 0.02, 0.25, l - 0.2), WHITE),
        box("RoofTop", (0, sill + h + 0.1, -0.5), (w - 0.6, 0.2, 3.0), (0.85, 0.85, 0.85, 1)),
        box("Sign", (0, sill + h - 0.2, l / 2 + 0.02), (w - 0.8, 0.3, 0.04), (1, 0.7, 0.1, 1)),
    ]
    parts += bumpers(w, l, sill + 0.1)
    parts += lights(w, l, sill + 0.5)
    return parts, (l / 2 - r - 1.0, -l / 2 + r + 1.3), r, w, l, sill + h + 0.2


# ---------------------------------------------------------------------------------------------
# Player cars: a trigger volume on the root, wheels, a smoke trail and the three one-shot effects.

CARS = [
    # name (as the car screen shows it), kind, body colour
    ("Hatchback", "hatchback", (0.88, 0.18, 0.16, 1)),
    ("Taxi", "taxi", (0.98, 0.78, 0.1, 1)),
    ("Sedan", "sedan", (0.25, 0.6, 0.78, 1)),
    ("Pickup", "pickup", (0.22, 0.6, 0.3, 1)),
    ("SUV", "suv", (0.95, 0.5, 0.12, 1)),
    ("Sports", "sports", (0.15, 0.3, 0.9, 1)),
]
# One trigger volume for every car, so that no car is handier at the crossings than another.
CAR_VOLUME = (2.0, 1.8, 4.4)
CAR_WIDTH = 1.9


def car(index):
    name, kind, colour = CARS[index]
    w = CAR_WIDTH
    parts, axles, radius, l = car_body(kind, colour, w)
    seed = 100 * (index + 1)
    smoke = dict(loop=True, duration=1, emissionRate=24, maxParticles=60, startLifetime=0.8,
                 startSpeed=1.5, startSize=0.3, endSize=1.1, startColor=[0.85, 0.85, 0.85, 0.6],
                 endColor=[0.95, 0.95, 0.95, 0], spreadAngle=15, gravity=-0.6)
    effects = [
        node("SmokeTrail", (0, 0.35, -l / 2 - 0.1), None, [
            node("SmokeLeft", (-w / 4, 0, 0), [particles(seed + 1, **smoke)], rotation=[-75, 0, 0]),
            node("SmokeRight", (w / 4, 0, 0), [particles(seed + 2, **smoke)], rotation=[-75, 0, 0]),
        ]),
        node("CheckpointBurst", (0, 1.6, 0), [particles(
            seed + 3, loop=False, duration=0.4, emissionRate=0, burstCount=40, maxParticles=60,
            startLifetime=0.8, startSpeed=6, startSize=0.3, endSize=0.05,
            startColor=[1, 0.85, 0.2, 1], endColor=[1, 0.95, 0.5, 0], spreadAngle=70, gravity=8)]),
        node("Blast", (0, 0.8, l / 2), [particles(
            seed + 4, loop=False, duration=0.3, emissionRate=0, burstCount=60, maxParticles=80,
            startLifetime=0.6, startSpeed=7, startSize=0.6, endSize=0.1,
            startColor=[1, 0.6, 0.1, 1], endColor=[1, 0.2, 0, 0], spreadAngle=85, gravity=2)], [
            node("Smoke", None, [particles(
                seed + 5, loop=False, duration=0.5, emissionRate=0, burstCount=25, maxParticles=30,
                startLifetime=1.6, startSpeed=2, startSize=0.8, endSize=2.4,
                startColor=[0.25, 0.25, 0.25, 0.8], endColor=[0.4, 0.4, 0.4, 0], spreadAngle=60,
                gravity=-1)]),
            node("Debris", None, [particles(
                seed + 6, loop=False, duration=0.2, emissionRate=0, burstCount=20, maxParticles=20,
                startLifetime=1.0, startSpeed=9, startSize=0.15, endSize=0.15,
                startColor=[0.15, 0.15, 0.15, 1], endColor=[0.15, 0.15, 0.15, 0], spreadAngle=80,
                gravity=14)]),
        ]),
        node("WinMoney", (0, 2.0, 0), [particles(
            seed + 7, loop=False, duration=0.6, emissionRate=30, burstCount=30, maxParticles=80,
            startLifetime=1.5, startSpeed=7, startSize=0.45, endSize=0.35,
            startColor=[0.3, 0.85, 0.35, 1], endColor=[0.3, 0.85, 0.35, 0], spreadAngle=40,
            gravity=6)], [
            node("Coins", None, [particles(
                seed + 8, loop=False, duration=0.6, emissionRate=20, burstCount=20,
                maxParticles=60, startLifetime=1.3, startSpeed=6, startSize=0.3, endSize=0.3,
                startColor=[1, 0.8, 0.15, 1], endColor=[1, 0.8, 0.15, 0], spreadAngle=35,
                gravity=8)]),
        ]),
    ]
    wheels = ["Wheels/FrontLeft", "Wheels/FrontRight", "Wheels/RearLeft", "Wheels/RearRight"]
    vw, vh, vl = CAR_VOLUME
    return node("Car%d" % index, None, [
        {"type": "Player", "checkpointParticle": "Effects/CheckpointBurst",
         "smokeTrailParticle": "Effects/SmokeTrail", "blastParticle": "Effects/Blast",
         "winMoneyParticle": "Effects/WinMoney", "allWheels": wheels,
         "wheelRotationSpeedFactor": 360},
        {"type": "Collider", "isTrigger": True, "center": vec(0, vh / 2, 0),
         "size": vec(vw, vh, vl)},
    ], [
        node("Model", None, None, parts),
        node("Wheels", None, None, wheel_nodes(w, axles, radius)),
        node("Effects", None, None, effects),
    ])


# ---------------------------------------------------------------------------------------------
# Traffic: the root follows its lane; the tagged child is the volume the player car hits, and it
# carries the whole model, so hiding it after a revive hides the car.

TRAFFIC = [
    # template name, kind, body colour
    ("Sedan", "sedan", (0.55, 0.6, 0.7, 1)),
    ("SedanGreen", "hatchback", (0.35, 0.7, 0.45, 1)),
    ("SedanWhite", "sedan", (0.94, 0.94, 0.92, 1)),
    ("Van", "van", (0.94, 0.94, 0.92, 1)),
    ("VanYellow", "van", (0.98, 0.82, 0.2, 1)),
    ("Truck", "truck", (0.78, 0.22, 0.18, 1)),
    ("Bus", "bus", (0.2, 0.45, 0.78, 1)),
]


def traffic(spec):
    name, kind, colour = spec
    if kind == "van":
        parts, axles, radius, w, l, height = van_body(colour)
    elif kind == "truck":
        parts, axles, radius, w, l, height = truck_body(colour)
    elif kind == "bus":
        parts, axles, radius, w, l, height = bus_body(colour)
    else:
        w = 1.9
        parts, axles, radius, l = car_body(kind, colour, w)
        height = 1.7
    wheels = wheel_nodes(w, axles, radius)
    paths = ["Body/Wheels/" + n["name"] for n in wheels]
    return node(name, None, [
        {"type": "SplineAnimator", "method": "Time", "loopMode": "Loop", "playOnAwake": False,
         "alignment": "Tangent", "upAxis": "World"},
        {"type": "SimpleWheelRotation", "wheels": paths, "rotationSpeed": 400},
    ], [
        node("Body", None, [
            {"type": "Collider", "center": vec(0, height / 2, 0), "size": vec(w, height, l)},
        ], [
            node("Model", None, None, parts),
            node("Wheels", None, None, wheels),
        ], tag="HurdleCar"),
    ])


# ---------------------------------------------------------------------------------------------
# Output: two-space JSON with short lists (vectors, knots) on one line.


def flat(value):
    """The value on one line."""
    if isinstance(value, dict):
        return "{" + ", ".join("%s: %s" % (json.dumps(k), flat(v)) for k, v in value.items()) + "}"
    if isinstance(value, list):
        return "[" + ", ".join(flat(v) for v in value) + "]"
    if isinstance(value, float):
        return json.dumps(int(value)) if value == int(value) and abs(value) < 1e9 else repr(value)
    return json.dumps(value)


def dump(value, indent=0):
    pad = "  " * indent
    one_line = flat(value)
    if not isinstance(value, (dict, list)) or len(one_line) + len(pad) <= 100 or (
            isinstance(value, list) and all(not isinstance(v, (dict, list)) for v in value)):
        return one_line
    if isinstance(value, dict):
        inner = ",\n".join("%s  %s: %s" % (pad, json.dumps(k), dump(v, indent + 1))
                           for k, v in value.items())
        return "{\n" + inner + "\n" + pad + "}"
    return "[\n" + ",\n".join(pad + "  " + dump(v, indent + 1) for v in value) + "\n" + pad + "]"


def templates():
    for i in range(len(LEVELS)):
        yield "Levels/Level%d" % i, level(i)
    for i in range(len(CARS)):
        yield "Cars/Car%d" % i, car(i)
    for spec in TRAFFIC:
        yield "Traffic/" + spec[0], traffic(spec)


def main():
    args = sys.argv[1:]
    check = "--check" in args
    args = [a for a in args if a != "--check"]
    here = os.path.dirname(os.path.abspath(__file__))
    root = args[0] if args else os.path.join(here, "..", "assets")
    stale = []
    for relative, value in templates():
        path = os.path.join(root, "Resources", relative + ".json")
        text = dump(value) + "\n"
        if check:
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() == text:
                        continue
            except OSError:
                pass
            stale.append(relative)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    for relative in stale:
        print("%s differs from what tools/make_content.py writes" % relative)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
