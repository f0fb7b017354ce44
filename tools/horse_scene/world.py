"""The world every level shares: terrain, farm, paddock, meadow, lake, forest trail and race track.
Placed pieces are scattered with a fixed seed, so an unchanged script writes the same files."""

import math
import random

from horse_scene.common import *  # noqa: F401,F403

rng = random.Random(20240611)

LAKE = (0.0, 196.0)
LAKE_R = 30.0
RING_R = 42.0

TRACK = (-118.0, 92.0)   # race track oval centre
TRACK_RX, TRACK_RZ = 34.0, 58.0

# The show-jumping arena in the race track's infield, in view of the stands: centre, half sizes.
ARENA = (-118.0, 92.0)
ARENA_HX, ARENA_HZ = 14.0, 26.0
ARENA_START_Z = ARENA[1] - ARENA_HZ + 4  # where the arena levels start, facing north

# The edge of the world: a rail fence round the playable area, a belt of trees and rolling hills
# beyond it. The horse is turned back softly before it reaches the fence (PlayArea).
EDGE = (-185.0, -130.0, 225.0, 285.0)  # x0, z0, x1, z1

# The forest trail of level 8: a winding ride northwards through the trees.
TRAIL = [(112, -78), (112, -40), (128, -6), (128, 34), (110, 66), (110, 104)]


def seg_dist(p, a, b):
    ax, az = a
    bx, bz = b
    px, pz = p
    dx, dz = bx - ax, bz - az
    t = max(0.0, min(1.0, ((px - ax) * dx + (pz - az) * dz) / (dx * dx + dz * dz)))
    return math.hypot(px - (ax + t * dx), pz - (az + t * dz))


def trail_dist(p):
    return min(seg_dist(p, TRAIL[i], TRAIL[i + 1]) for i in range(len(TRAIL) - 1))


def oval(t):
    """A point of the race track's centre line; t in 0..1 runs anticlockwise from the start."""
    a = 2 * math.pi * t
    return (TRACK[0] + TRACK_RX * math.cos(a), TRACK[1] + TRACK_RZ * math.sin(a))


def oval_tangent(t):
    a = 2 * math.pi * t
    return (-TRACK_RX * math.sin(a), TRACK_RZ * math.cos(a))


# Ways a horse rides that no tree may stand in: from the lake ride's start (level 5) west to the
# race track, the line the horse's own AI driver takes from there.
TREE_FREE_LANES = [((-7.293, 154.638), (-88.555, 121.0))]
LANE_CLEARANCE = 3.5


def out_of_lanes(x, z):
    """A tree's place moved sideways out of any lane it would stand in."""
    for (ax, az), (bx, bz) in TREE_FREE_LANES:
        dx, dz = bx - ax, bz - az
        t = max(0.0, min(1.0, ((x - ax) * dx + (z - az) * dz) / (dx * dx + dz * dz)))
        px, pz = ax + t * dx, az + t * dz
        d = math.hypot(x - px, z - pz)
        if d < LANE_CLEARANCE:
            if d < 1e-6:
                nx, nz = -dz / math.hypot(dx, dz), dx / math.hypot(dx, dz)
            else:
                nx, nz = (x - px) / d, (z - pz) / d
            x, z = px + nx * LANE_CLEARANCE, pz + nz * LANE_CLEARANCE
    return x, z


def lake_point(theta_deg, r=RING_R):
    a = math.radians(theta_deg)
    return (LAKE[0] + r * math.sin(a), LAKE[1] - r * math.cos(a))


def lake_tangent(theta_deg):
    a = math.radians(theta_deg)
    return (math.cos(a), math.sin(a))


def strip(name, a, b, width, y=0.012, color=None):
    """A dirt strip between two ground points."""
    (ax, az), (bx, bz) = a, b
    length = math.hypot(bx - ax, bz - az)
    o = obj(name, prefab="Dirt", position=v3((ax + bx) / 2, y, (az + bz) / 2),
            rotation=[0, R(yaw_of(bx - ax, bz - az)), 0], scale=v3(width, 1, length + width * 0.35))
    if color:
        o["set"] = {"MeshRenderer.color": color}
    return o


def fence_line(name, a, b, collider=True, rail=False):
    """Fence sections from a to b (2 m each), with one solid box along the whole side."""
    (ax, az), (bx, bz) = a, b
    length = math.hypot(bx - ax, bz - az)
    step = 4.0 if rail else 2.0
    n = max(1, round(length / step))
    yaw = math.degrees(math.atan2(-(bz - az), bx - ax))  # local +X along the side
    kids = []
    for i in range(n):
        t = (i + 0.5) / n
        kids.append(obj(f"S{i}", prefab="Rail" if rail else "Fence",
                        position=v3(ax + (bx - ax) * t, 0, az + (bz - az) * t), rotation=[0, R(yaw), 0]))
    comps = None
    if collider:
        # The side's box lives on a child turned along the side, so it lines up with the rails.
        kids.append(obj("Blocker", [box_collider((length, 1.3, 0.3), (0, 0.65, 0))],
                        position=v3((ax + bx) / 2, 0, (az + bz) / 2), rotation=[0, R(yaw), 0]))
    return obj(name, comps, kids)


def building(name, pos, size, color, yaw=0, roof=None, roof_color=(0.35, 0.18, 0.14, 1), extra=None):
    """A block building: a solid body and a gabled roof of two slanted slabs."""
    w, h, d = size
    kids = [obj("Body", [mesh("box", color, shadow=True), box_collider((1, 1, 1))], layer=L_BUILDINGS,
                position=v3(0, h / 2, 0), scale=v3(w, h, d))]
    if roof:
        pitch = roof
        half = w / 2 / math.cos(math.radians(pitch)) + 0.4
        rise = math.tan(math.radians(pitch)) * w / 4
        for side, sgn in (("RoofL", 1), ("RoofR", -1)):
            kids.append(obj(side, [mesh("box", list(roof_color))], layer=L_BUILDINGS,
                            position=v3(-sgn * w / 4, h + rise, 0), rotation=[0, 0, R(sgn * pitch)],
                            scale=v3(half, 0.35, d + 0.8)))
        # The end walls under the roof: a prism from the eaves up to the ridge, inside the slabs.
        kids.append(obj("Gable", [mesh("gable", color)], layer=L_BUILDINGS, position=v3(0, h + rise, 0),
                        scale=v3(w, rise * 2, d - 0.2)))
    if extra:
        kids += extra
    return obj(name, None, kids, position=v3(pos[0], 0, pos[1]), rotation=[0, yaw, 0])


def nav_surface(center, size):
    return {"class": "NavMeshSurface", "center": v3(*center), "size": v3(*size), "cellSize": 0.4,
            "agentRadius": 0.6, "agentHeight": 1.6}


def make_world():
    kids = []
    # Ground: one flat field of grass and the solid slab under it.
    kids.append(obj("Ground", [box_collider((900, 2, 900), (0, -1, 0))], [
        obj("Grass", [mesh("plane", [0.52, 0.74, 0.38, 1], "grass", [180, 180])], scale=[900, 1, 900]),
    ], position=[40, 0, 80]))

    # ---- the farm: barn, house, silo, yard props ----
    farm = []
    farm.append(building("Barn", (-26, 6), (14, 7, 20), [0.66, 0.17, 0.13, 1], yaw=0, roof=32, extra=[
        obj("Door", [mesh("box", [0.28, 0.12, 0.08, 1])], layer=L_BUILDINGS, position=[7.05, 2.4, 0], scale=[0.2, 4.8, 6]),
        obj("DoorCrossA", [mesh("box", WHITE)], layer=L_BUILDINGS, position=[7.2, 2.4, 0], rotation=[38, 0, 0], scale=[0.12, 0.3, 7.6]),
        obj("DoorCrossB", [mesh("box", WHITE)], layer=L_BUILDINGS, position=[7.2, 2.4, 0], rotation=[-38, 0, 0], scale=[0.12, 0.3, 7.6]),
        obj("Loft", [mesh("box", [0.22, 0.1, 0.06, 1])], layer=L_BUILDINGS, position=[7.05, 8.0, 0], scale=[0.2, 1.8, 2.4]),
    ]))
    farm.append(building("Farmhouse", (-28, 38), (11, 6, 8), [0.95, 0.9, 0.78, 1], yaw=0, roof=30,
                         roof_color=(0.25, 0.3, 0.38, 1), extra=[
        obj("Door", [mesh("box", [0.4, 0.26, 0.16, 1])], layer=L_BUILDINGS, position=[5.55, 1.2, 0], scale=[0.15, 2.4, 1.4]),
        obj("WindowA", [mesh("box", [0.55, 0.75, 0.9, 1])], layer=L_BUILDINGS, position=[5.55, 3.4, 2.4], scale=[0.15, 1.2, 1.4]),
        obj("WindowB", [mesh("box", [0.55, 0.75, 0.9, 1])], layer=L_BUILDINGS, position=[5.55, 3.4, -2.4], scale=[0.15, 1.2, 1.4]),
        obj("Chimney", [mesh("box", [0.55, 0.3, 0.25, 1])], layer=L_BUILDINGS, position=[-2.5, 8.6, 2], scale=[0.9, 2.6, 0.9]),
    ]))
    farm.append(obj("Silo", [box_collider((5, 14, 5), (0, 7, 0))], [
        obj("Tower", [mesh("cylinder", [0.7, 0.72, 0.76, 1], shadow=True)], layer=L_BUILDINGS, position=[0, 7, 0], scale=[5, 14, 5]),
        obj("Dome", [mesh("sphere", [0.55, 0.58, 0.64, 1])], layer=L_BUILDINGS, position=[0, 14, 0], scale=[5.1, 3.4, 5.1]),
    ], position=[-40, 0, -10]))
    # The stable's open front and roof and the turbine's mast keep the camera out without changing
    # where a horse may ride.
    farm.append(obj("Stable", None, [
        obj("Roof", [mesh("box", [0.3, 0.2, 0.14, 1]), SIGHT_BOX], layer=L_BUILDINGS, position=[0, 3.6, 0], rotation=[0, 0, -8], scale=[6, 0.3, 16]),
        obj("BackWall", [mesh("box", [0.62, 0.45, 0.3, 1], "wood"), box_collider((1, 1, 1))], layer=L_BUILDINGS, position=[-2.8, 1.7, 0], scale=[0.3, 3.4, 16]),
        obj("PostA", [mesh("box", [0.5, 0.36, 0.24, 1]), SIGHT_BOX], layer=L_BUILDINGS, position=[2.8, 1.7, -7.8], scale=[0.3, 3.4, 0.3]),
        obj("PostB", [mesh("box", [0.5, 0.36, 0.24, 1]), SIGHT_BOX], layer=L_BUILDINGS, position=[2.8, 1.7, 7.8], scale=[0.3, 3.4, 0.3]),
        obj("PostC", [mesh("box", [0.5, 0.36, 0.24, 1]), SIGHT_BOX], layer=L_BUILDINGS, position=[2.8, 1.7, 0], scale=[0.3, 3.4, 0.3]),
        # lanterns on the posts, their flames flickering
        *[obj(f"Lantern{i}", [mesh("box", [0.2, 0.18, 0.14, 1])], [
            obj("Flame", [mesh("sphere", [1, 0.78, 0.3, 1]),
                          {"class": "LightFlicker", "adjustScale": True, "scaleAdjustAmount": 0.5, "speed": 6}],
                position=[0, 0.05, 0], scale=[0.5, 0.7, 0.5]),
          ], layer=L_PROPS, position=[2.6, 2.8, z], scale=[0.35, 0.45, 0.35]) for i, z in enumerate((-7.8, 0, 7.8))],
    ], position=[-12, 0, -30]))
    # the farm's wind turbine beside the silo, its rotor turning about its hub
    farm.append(obj("WindTurbine", None, [
        obj("Mast", [mesh("cylinder", [0.92, 0.93, 0.95, 1], shadow=True), SIGHT_BOX], layer=L_BUILDINGS, position=[0, 9, 0], scale=[0.9, 18, 0.9]),
        obj("Nacelle", [mesh("box", [0.88, 0.89, 0.92, 1])], layer=L_BUILDINGS, position=[0, 18.3, 0], scale=[1.4, 1.2, 2.6]),
        obj("Rotor", [{"class": "WindTurbine", "z": 2}], [
            obj("Hub", [mesh("sphere", [0.8, 0.82, 0.86, 1])], layer=L_BUILDINGS, scale=[1.1, 1.1, 1.1]),
            *[obj(f"Blade{i}", [mesh("box", [0.95, 0.96, 0.97, 1])], layer=L_BUILDINGS,
                  rotation=[0, 0, 120 * i], position=v3(-4.2 * math.sin(math.radians(120 * i)), 4.2 * math.cos(math.radians(120 * i)), 0),
                  scale=[0.7, 8, 0.2]) for i in range(3)],
        ], position=[0, 18.3, 1.5]),
    ], position=[-22, 0, 58], rotation=[0, 180, 0]))
    yard = []
    for i, (x, z) in enumerate([(-16, -4), (-16.5, -1.2), (-15.8, 1.6), (-17.6, -2.6), (-17.4, 0.4)]):
        yard.append(obj(f"Bale{i}", prefab="RoundBale", position=v3(x, 0.65, z)))
    yard.append(obj("BaleTop", prefab="RoundBale", position=v3(-16.6, 1.85, -0.9)))
    yard.append(obj("Trough", [mesh("box", [0.5, 0.38, 0.26, 1], "wood")], layer=L_PROPS, position=[6, 0.45, 8], scale=[3, 0.9, 1]))
    yard.append(obj("TroughWater", [mesh("box", [0.86, 0.95, 1, 1], "water")], layer=L_PROPS, position=[6, 0.86, 8], scale=[2.7, 0.05, 0.7]))
    for i, (x, z) in enumerate([(-14, 14), (-13.2, 15.1), (-12.4, 13.8)]):
        yard.append(obj(f"Bucket{i}", [mesh("cylinder", [0.3, 0.45, 0.7, 1])], layer=L_PROPS, position=v3(x, 0.3, z), scale=[0.5, 0.6, 0.5]))
    yard.append(obj("Wagon", [mesh("box", [0.55, 0.38, 0.22, 1], "wood")], layer=L_PROPS, position=[-12, 0.9, 22], scale=[2.4, 0.5, 4]))
    for i, (x, z) in enumerate([(-13.1, 20.6), (-10.9, 20.6), (-13.1, 23.4), (-10.9, 23.4)]):
        yard.append(obj(f"Wheel{i}", [mesh("cylinder", [0.25, 0.18, 0.1, 1])], layer=L_PROPS, position=v3(x, 0.55, z), rotation=[0, 0, 90], scale=[1.1, 0.15, 1.1]))
    yard.append(obj("Mailbox", [mesh("box", [0.85, 0.2, 0.18, 1])], layer=L_PROPS, position=[-19, 1.1, 44], scale=[0.5, 0.4, 0.8]))
    farm.append(obj("Yard", None, yard))
    # the farm lane from the yard to the meadow and the lake
    farm.append(strip("YardPath", (-10, -2), (0, 0), 6))
    farm.append(strip("LakeLane", (0, 112), (0, 150), 5))
    kids.append(obj("Farm", None, farm))

    # ---- the paddock: fenced on four sides, a gate gap in the west side ----
    x0, x1, z0, z1 = 8, 40, -26, -2
    pad = [
        fence_line("North", (x0, z1), (x1, z1)),
        fence_line("South", (x0, z0), (x1, z0)),
        fence_line("East", (x1, z0), (x1, z1)),
        fence_line("WestA", (x0, z0), (x0, -16)),
        fence_line("WestB", (x0, -10), (x0, z1)),
        obj("GatePostA", [mesh("box", [0.45, 0.32, 0.2, 1])], layer=L_FENCES, position=[x0, 0.8, -16], scale=[0.3, 1.6, 0.3]),
        obj("GatePostB", [mesh("box", [0.45, 0.32, 0.2, 1])], layer=L_FENCES, position=[x0, 0.8, -10], scale=[0.3, 1.6, 0.3]),
        strip("PaddockSand", (24, -25), (24, -3), 30, y=0.008, color=[0.78, 0.66, 0.46, 1]),
    ]
    kids.append(obj("Paddock", None, pad))

    # ---- the meadow east of the tutorial lane ----
    meadow = []
    flower_colours = [[1, 0.85, 0.2, 1], [0.95, 0.4, 0.55, 1], [0.98, 0.98, 0.98, 1], [0.65, 0.45, 0.95, 1]]
    for i in range(70):
        x, z = rng.uniform(10, 70), rng.uniform(12, 118)
        f = obj(f"Flower{i}", prefab="Flower", position=v3(x, 0.14, z))
        f["set"] = {"MeshRenderer.color": rng.choice(flower_colours)}
        meadow.append(f)
    for i in range(60):
        x, z = rng.uniform(-60, 80), rng.uniform(-60, 150)
        if abs(x) < 4 and 0 < z < 150:
            continue
        meadow.append(obj(f"Tuft{i}", prefab="Tuft", position=v3(x, 0.3, z)))
    for i in range(14):
        x, z = rng.uniform(14, 76), rng.uniform(20, 120)
        s = rng.uniform(0.8, 1.8)
        meadow.append(obj(f"Bush{i}", prefab="Bush", position=v3(x, s * 0.35, z), scale=v3(s * 1.4, s * 0.9, s * 1.2)))
    for i in range(10):
        x, z = rng.uniform(-70, 80), rng.uniform(-70, 160)
        if abs(x) < 6:
            continue
        s = rng.uniform(0.6, 1.6)
        meadow.append(obj(f"Rock{i}", prefab="Rock", position=v3(x, s * 0.2, z), scale=v3(s * 1.3, s * 0.8, s)))
    kids.append(obj("Meadow", None, meadow))

    # ---- the lake: water, a sandy shore, reeds, a jetty and a ring track round it ----
    lake = [
        obj("Shore", [mesh("cylinder", [0.86, 0.78, 0.56, 1], "dirt", [6, 6])], position=v3(LAKE[0], 0.01, LAKE[1]),
            scale=v3((LAKE_R + 5) * 2, 0.02, (LAKE_R + 5) * 2)),
        obj("Water", [mesh("cylinder", [0.86, 0.95, 1, 1], "water", [5, 5])], position=v3(LAKE[0], 0.03, LAKE[1]),
            scale=v3(LAKE_R * 2, 0.02, LAKE_R * 2)),
        # darker where it is deep
        obj("Deep", [mesh("cylinder", [0.45, 0.6, 0.68, 0.55], "water", [3, 3])], position=v3(LAKE[0], 0.045, LAKE[1]),
            scale=v3(LAKE_R * 1.3, 0.02, LAKE_R * 1.3)),
        # The horse stops at the water's edge: an unseen dome over the lake whose rim meets the
        # ground just inside the shore, too steep to climb.
        obj("Bank", [{"class": "SphereCollider", "radius": LAKE_R + 1}],
            position=v3(LAKE[0], -math.sqrt((LAKE_R + 1) ** 2 - (LAKE_R - 1) ** 2), LAKE[1])),
        obj("Jetty", None, [
            obj("Deck", [mesh("box", [0.6, 0.45, 0.3, 1], "wood")], layer=L_BUILDINGS, position=v3(LAKE[0] - 18, 0.35, LAKE[1] - 16), rotation=[0, 45, 0], scale=[2.4, 0.2, 12]),
            obj("Boat", [mesh("box", [0.8, 0.3, 0.22, 1])], layer=L_BUILDINGS, position=v3(LAKE[0] - 12, 0.25, LAKE[1] - 12), rotation=[0, 30, 0], scale=[1.4, 0.5, 3.6]),
        ]),
    ]
    for i in range(24):
        a = math.radians(i * 15 + rng.uniform(-5, 5))
        r = LAKE_R + rng.uniform(-1.5, 1.0)
        lake.append(obj(f"Reed{i}", prefab="Reed", position=v3(LAKE[0] + r * math.sin(a), 0.8, LAKE[1] - r * math.cos(a))))
    track = []
    n = 28
    for i in range(n):
        a = lake_point(i * 360 / n)
        b = lake_point((i + 1) * 360 / n)
        track.append(strip(f"T{i}", a, b, 6, y=0.02))
    lake.append(obj("RingTrack", None, track))
    for i in range(10):
        a = math.radians(i * 36 + 18)
        r = LAKE_R + 22 + rng.uniform(0, 6)
        lake.append(obj(f"Rock{i}", prefab="Rock", position=v3(LAKE[0] + r * math.sin(a), 0.3, LAKE[1] - r * math.cos(a)),
                        scale=v3(1.6, 0.9, 1.3)))
    trees = []
    for i in range(30):
        a = math.radians(i * 12 + rng.uniform(-4, 4))
        r = LAKE_R + rng.uniform(20, 34)
        x, z = LAKE[0] + r * math.sin(a), LAKE[1] - r * math.cos(a)
        if abs(x) < 5 and z < LAKE[1]:
            continue  # keep the lane from the farm open
        x, z = out_of_lanes(x, z)
        s = rng.uniform(1.0, 1.6)
        trees.append(obj(f"Tree{i}", prefab="Tree", position=v3(x, 0, z), rotation=[0, R(rng.uniform(0, 360)), 0],
                         scale=v3(s, s, s)))
    lake.append(obj("Trees", None, trees))
    kids.append(obj("Lake", None, lake))

    # ---- the forest east of the farm, with the trail of level 8 through it ----
    forest = []
    for i in range(len(TRAIL) - 1):
        forest.append(strip(f"Trail{i}", TRAIL[i], TRAIL[i + 1], 6, y=0.015))
    placed = []
    tries = 0
    while len(placed) < 190 and tries < 6000:
        tries += 1
        x, z = rng.uniform(84, 196), rng.uniform(-104, 136)
        if trail_dist((x, z)) < 7.5:
            continue
        if any(math.hypot(x - px, z - pz) < 5.0 for px, pz in placed):
            continue
        placed.append((x, z))
    trees = []
    for i, (x, z) in enumerate(placed):
        s = rng.uniform(1.0, 1.9)
        trees.append(obj(f"Tree{i}", prefab="Tree", position=v3(x, 0, z), rotation=[0, R(rng.uniform(0, 360)), 0],
                         scale=v3(s, s, s)))
    forest.append(obj("Trees", None, trees))
    under = []
    for i in range(36):
        x, z = rng.uniform(86, 194), rng.uniform(-100, 130)
        if trail_dist((x, z)) < 5:
            continue
        s = rng.uniform(0.7, 1.4)
        under.append(obj(f"Bush{i}", prefab="Bush", position=v3(x, s * 0.35, z), scale=v3(s * 1.5, s, s * 1.3)))
    for i in range(14):
        x, z = rng.uniform(86, 194), rng.uniform(-100, 130)
        if trail_dist((x, z)) < 5:
            continue
        under.append(obj(f"Log{i}", [mesh("cylinder", [0.42, 0.3, 0.2, 1], "wood")], layer=L_ROCKS,
                         position=v3(x, 0.3, z), rotation=[90, R(rng.uniform(0, 180)), 0], scale=[0.6, 3.2, 0.6]))
    forest.append(obj("Undergrowth", None, under))
    kids.append(obj("Forest", None, forest))

    # ---- scattered trees round the farm and the meadow ----
    trees = []
    spots = [(-52, -40), (-58, 0), (-60, 30), (-48, 62), (-36, 80), (-20, 96), (30, 136), (54, 132), (72, 110),
             (80, 70), (78, 30), (70, -16), (56, -44), (30, -52), (0, -56), (-26, -58), (-70, -24), (-74, 48)]
    for i, (x, z) in enumerate(spots):
        s = rng.uniform(1.1, 1.7)
        trees.append(obj(f"Tree{i}", prefab="Tree", position=v3(x, 0, z), scale=v3(s, s, s)))
    kids.append(obj("Copses", None, trees))

    # ---- the race track west of the farm: an oval with rails, stands and a ramp ----
    race = []
    n = 36
    for i in range(n):
        race.append(strip(f"T{i}", oval(i / n), oval((i + 1) / n), 10, y=0.018))
    for side, k in (("Inner", -6.0), ("Outer", 6.0)):
        rails = []
        m = 44
        for i in range(m):
            t0, t1 = i / m, (i + 1) / m
            (ax, az), (bx, bz) = oval(t0), oval(t1)
            tx, tz = oval_tangent((t0 + t1) / 2)
            ln = math.hypot(tx, tz)
            nx, nz = tz / ln, -tx / ln  # outward normal of an anticlockwise oval
            cx, cz = (ax + bx) / 2 + nx * k, (az + bz) / 2 + nz * k
            yaw = math.degrees(math.atan2(-(bz - az), bx - ax))
            rails.append(obj(f"R{i}", prefab="Rail", position=v3(cx, 0, cz), rotation=[0, R(yaw), 0]))
        race.append(obj(side + "Rails", None, rails))
    # the start line and the path the AI drivers follow, one lap anticlockwise
    sx, sz = oval(0.0)
    race.append(obj("StartLine", [mesh("box", WHITE)], position=v3(sx, 0.03, sz), scale=[11, 0.02, 0.6]))
    path = []
    for i in range(1, 13):
        px, pz = oval(i / 12)
        path.append(obj(f"P{i}", None, position=v3(px, 0, pz)))
    race.append(obj("Path", None, path))
    stands = []
    for row in range(4):
        stands.append(obj(f"Step{row}", [mesh("box", [0.6, 0.62, 0.66, 1]), box_collider((1, 1, 1))], layer=L_BUILDINGS,
                          position=v3(-8 - row * 1.6, 0.5 + row * 0.6, 0), scale=v3(1.6, 1 + row * 1.2, 40)))
    stands.append(obj("Canopy", [mesh("box", [0.2, 0.4, 0.7, 1])], layer=L_BUILDINGS, position=[-11, 6.6, 0], rotation=[0, 0, -10], scale=[8, 0.3, 42]))
    crowd_colours = [[0.85, 0.3, 0.3, 1], [0.3, 0.5, 0.9, 1], [0.95, 0.8, 0.25, 1], [0.3, 0.75, 0.4, 1], [0.9, 0.9, 0.9, 1]]
    for i in range(48):
        row = i % 4
        zz = -18 + (i // 4) * 3.1 + rng.uniform(-0.5, 0.5)
        c = obj(f"Fan{i}", prefab="Crowd", position=v3(-8 - row * 1.6, 1.0 + row * 1.2 + 0.45, zz))
        c["set"] = {"MeshRenderer.color": rng.choice(crowd_colours)}
        stands.append(c)
    # the arena: a sand floor with white rails round it (no solid parts: riders come and go)
    ax, az = ARENA
    x0, x1, z0, z1 = ax - ARENA_HX, ax + ARENA_HX, az - ARENA_HZ, az + ARENA_HZ
    race.append(obj("Arena", None, [
        strip("Sand", (ax, z0 + ARENA_HX * 0.35), (ax, z1 - ARENA_HX * 0.35), ARENA_HX * 2, y=0.022, color=[0.86, 0.76, 0.56, 1]),
        fence_line("North", (x0, z1), (x1, z1), collider=False, rail=True),
        fence_line("South", (x0, z0), (x1, z0), collider=False, rail=True),
        fence_line("East", (x1, z0), (x1, z1), collider=False, rail=True),
        fence_line("West", (x0, z0), (x0, z1), collider=False, rail=True),
    ]))
    race.append(obj("Stands", None, stands, position=v3(TRACK[0] - TRACK_RX - 8, 0, TRACK[1])))
    kids.append(obj("RaceTrack", None, race))

    kids.append(make_edge())

    # ---- the areas animals walk in: each bakes a navigation mesh from the ground and obstacles ----
    kids.append(obj("Navigation", None, [
        obj("Farm", [nav_surface((2, 10, 40), (164, 30, 220))]),
        obj("Forest", [nav_surface((140, 10, 15), (120, 30, 250))]),
    ]))
    return obj("World", [{"class": "PlayArea", "min": [EDGE[0] + 1.5, EDGE[1] + 1.5], "max": [EDGE[2] - 1.5, EDGE[3] - 1.5],
                          "margin": 16}], kids)


def edge_points(offset, spacing):
    """Points every `spacing` metres round the edge rectangle pushed out by `offset`, each with the
    outward direction."""
    x0, z0, x1, z1 = EDGE[0] - offset, EDGE[1] - offset, EDGE[2] + offset, EDGE[3] + offset
    sides = [((x0, z0), (x1, z0), (0, -1)), ((x1, z0), (x1, z1), (1, 0)), ((x1, z1), (x0, z1), (0, 1)),
             ((x0, z1), (x0, z0), (-1, 0))]
    pts = []
    for (ax, az), (bx, bz), out in sides:
        length = math.hypot(bx - ax, bz - az)
        n = max(1, round(length / spacing))
        for i in range(n):
            t = i / n
            pts.append((ax + (bx - ax) * t, az + (bz - az) * t, out))
    return pts


def make_edge():
    x0, z0, x1, z1 = EDGE
    fence = [
        fence_line("South", (x0, z0), (x1, z0), rail=True),
        fence_line("East", (x1, z0), (x1, z1), rail=True),
        fence_line("North", (x1, z1), (x0, z1), rail=True),
        fence_line("West", (x0, z1), (x0, z0), rail=True),
    ]
    trees = []
    for i, (x, z, (ox, oz)) in enumerate(edge_points(9.0, 11.0)):
        d = rng.uniform(0, 14)
        s = rng.uniform(1.2, 2.0)
        trees.append(obj(f"Tree{i}", prefab="Tree", position=v3(x + ox * d + rng.uniform(-3, 3), 0, z + oz * d + rng.uniform(-3, 3)),
                         rotation=[0, R(rng.uniform(0, 360)), 0], scale=v3(s, s, s)))
    hills = []
    greens = [[0.46, 0.66, 0.34, 1], [0.42, 0.62, 0.32, 1], [0.5, 0.7, 0.38, 1]]
    for i, (x, z, (ox, oz)) in enumerate(edge_points(58.0, 46.0)):
        d = rng.uniform(-8, 16)
        w = rng.uniform(70, 110)
        h = rng.uniform(26, 48)
        hills.append(obj(f"Hill{i}", [mesh("sphere", rng.choice(greens), "grass", [12, 12])], layer=L_BUILDINGS,
                         position=v3(x + ox * d, -h * 0.12, z + oz * d), rotation=[0, R(rng.uniform(0, 180)), 0],
                         scale=v3(w, h, w * rng.uniform(0.7, 1.0))))
    return obj("Edge", None, [obj("Fence", None, fence), obj("Trees", None, trees), obj("Hills", None, hills)])
