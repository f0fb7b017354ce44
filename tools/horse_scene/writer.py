"""Writes scene files with one line per leaf object and nested objects indented, so they read and
diff well; and checks the layout the gameplay code reaches by child position."""

import json

def dump(value, indent=0):
    pad = " " * indent
    if isinstance(value, dict) and ("children" in value or "components" in value) and "class" not in value:
        flat = json.dumps(value, separators=(", ", ": "))
        if len(flat) + indent <= 150:
            return flat
        parts = []
        for k, v in value.items():
            if k == "children":
                inner = ",\n".join(pad + "  " + dump(c, indent + 2) for c in v)
                parts.append(f'"children": [\n{inner}\n{pad}]')
            elif k == "components" and len(json.dumps(v)) + indent > 110:
                inner = ",\n".join(pad + "  " + json.dumps(c, separators=(", ", ": ")) for c in v)
                parts.append(f'"components": [\n{inner}\n{pad}]')
            else:
                parts.append(f'"{k}": {json.dumps(v, separators=(", ", ": "))}')
        return "{" + ", ".join(parts) + "}"
    return json.dumps(value, separators=(", ", ": "))


def write(path, doc):
    lines = ["{"]
    keys = list(doc.keys())
    for i, k in enumerate(keys):
        v = doc[k]
        end = "," if i + 1 < len(keys) else ""
        if k == "objects":
            inner = ",\n".join("  " + dump(o, 2) for o in v)
            lines.append(f'  "objects": [\n{inner}\n  ]{end}')
        elif k == "prefabs":
            inner = ",\n".join(f'    "{name}": ' + dump(body, 4) for name, body in v.items())
            lines.append(f'  "prefabs": {{\n{inner}\n  }}{end}')
        else:
            lines.append(f'  "{k}": {json.dumps(v)}{end}')
    lines.append("}")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    json.load(open(path))  # what was written parses


def check(doc):
    """The layout the gameplay code reaches by child position."""
    top = {o["name"]: o for o in doc["objects"]}
    horse = top["Horse"]["children"]
    assert horse[0]["name"] == "AIDriver" and horse[6]["name"] == "CameraTarget" and len(horse) >= 3
    handler = top["GameManager"]["components"][0]
    assert len(handler["Objectives"]) == 20 and len(handler["PlayerPos"]) == 20 and len(handler["RiderPos"]) == 10
    canvas = {o["name"]: o for o in top["Canvas"]["children"]}
    assert [c["name"] for c in canvas["Tutorial"]["children"]][2:5] == ["JumpBtn", "RunControls", "TextBox"]
    btns = canvas["GameplayButtons"]["children"][1]
    assert btns["name"] == "btns" and btns["children"][1]["name"] == "RunBtn"
    assert canvas["HorseRelaxButton"]["children"][0]["name"] == "RelaxBtn"
    for o in handler["Objectives"]:
        assert len(o) <= 44, o  # one line of the objective dialog
