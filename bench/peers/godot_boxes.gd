# The boxes scene of `hoofbeat --bench --scene boxes` in Godot 3: 1500 boxes in a grid (one
# MultiMesh), 20 circling, a 200 m ground, the same camera, sun and fog. Prints the same summary
# line as the game's bench after the frames asked for (the first argument after "--").
extends Spatial

var frames := 600
var warmup := 10
var times := []
var last := 0
var t := 0.0
var movers := []

func _ready():
	var args = OS.get_cmdline_args()
	for a in args:
		if a.is_valid_integer():
			frames = int(a)
	var env = Environment.new()
	env.background_mode = Environment.BG_COLOR
	env.background_color = Color(0.72, 0.82, 0.92)
	env.ambient_light_color = Color(0.35, 0.38, 0.45)
	env.fog_enabled = true
	env.fog_color = Color(0.72, 0.82, 0.92)
	env.fog_depth_begin = 80.0
	env.fog_depth_end = 260.0
	var we = WorldEnvironment.new()
	we.environment = env
	add_child(we)
	var sun = DirectionalLight.new()
	sun.light_color = Color(0.9, 0.85, 0.75)
	sun.look_at_from_position(Vector3.ZERO, Vector3(-0.4, -1.0, 0.3), Vector3.UP)
	add_child(sun)
	var cam = Camera.new()
	cam.fov = 60.0
	cam.near = 0.5
	cam.far = 300.0
	cam.look_at_from_position(Vector3(0, 22, -48), Vector3(0, 0, 12), Vector3.UP)
	add_child(cam)
	cam.current = true

	var cube = CubeMesh.new()
	cube.size = Vector3(1, 1, 1)
	var mat = SpatialMaterial.new()
	mat.vertex_color_use_as_albedo = true
	mat.flags_vertex_lighting = true
	cube.material = mat
	var mm = MultiMesh.new()
	mm.transform_format = MultiMesh.TRANSFORM_3D
	mm.color_format = MultiMesh.COLOR_FLOAT
	mm.mesh = cube
	mm.instance_count = 1500
	for r in range(30):
		for c in range(50):
			var i = r * 50 + c
			var k = float((c * 7 + r * 13) % 10) / 10.0
			mm.set_instance_transform(i, Transform(Basis(), Vector3((c - 24.5) * 2.5, 0.5, r * 2.5 - 10.0)))
			mm.set_instance_color(i, Color(0.55 + 0.4 * k, 0.45 + 0.3 * (1.0 - k), 0.35 + 0.2 * k))
	var mmi = MultiMeshInstance.new()
	mmi.multimesh = mm
	add_child(mmi)
	for i in range(20):
		var m = MeshInstance.new()
		m.mesh = cube
		var own = SpatialMaterial.new()
		own.flags_vertex_lighting = true
		own.albedo_color = Color(0.2, 0.45 + 0.02 * i, 0.9)
		m.material_override = own
		add_child(m)
		movers.append(m)
	var ground = MeshInstance.new()
	var plane = PlaneMesh.new()
	plane.size = Vector2(200, 200)
	var gm = SpatialMaterial.new()
	gm.flags_vertex_lighting = true
	gm.albedo_color = Color(0.36, 0.6, 0.3)
	plane.material = gm
	ground.mesh = plane
	add_child(ground)
	last = OS.get_ticks_usec()

func _process(_delta):
	for i in range(movers.size()):
		var a = t * 0.6 + i * 0.314
		var radius = 8.0 + (i % 5) * 4.0
		var p = Vector3(cos(a) * radius, 2.5 + sin(t * 2.0 + i), 20.0 + sin(a) * radius)
		var b = Basis(Vector3(0.3, 1.0, 0.2).normalized(), t * 1.5 + i).scaled(Vector3(1.5, 1.5, 1.5))
		movers[i].transform = Transform(b, p)
	t += 1.0 / 60.0
	var now = OS.get_ticks_usec()
	if warmup > 0:
		warmup -= 1
	else:
		times.append((now - last) / 1000.0)
	last = now
	if times.size() >= frames:
		times.sort()
		var median = times[times.size() / 2]
		var p99 = times[min(times.size() - 1, int(ceil(0.99 * times.size())) - 1)]
		print("summary: godot3 median %.2f ms (%.1f fps) p99 %.2f ms" % [median, 1000.0 / median, p99])
		get_tree().quit()
