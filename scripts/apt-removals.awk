# Says why apt would remove each installed package it removes to install
# what set-up asks for. Reads apt-get's simulation (its Inst lines and its
# Remv or Purg ones), then the records of the packages named there at their
# planned versions (apt-cache show), and prints a line a removed package:
#   NAME: conflicts with OTHER, which set-up installs [for ASKED (path)]
#   NAME: conflicts with OTHER, which apt installs with them
#   NAME: needs OTHER, which would go too
#   NAME: apt removes it to install the rest
# -v asked="..." the packages set-up asked for.

function bare(name) { sub(/:.*/, "", name); return name }
function field_value(line) { sub(/^[^:]*:[ \t]*/, "", line); return line }

# Splits a relation field ("a (>= 1), b | c:any") of package p into the
# entries kind,p,1..n: their names, operators and versions.
function parse_relations(kind, p, field,    items, n, i, item, bound, at) {
  gsub(/\|/, ",", field)
  n = split(field, items, ",")
  for (i = 1; i <= n; i++) {
    item = items[i]
    rel_op[kind, p, i] = ""
    rel_version[kind, p, i] = ""
    at = index(item, "(")
    if (at > 0) {
      bound = substr(item, at + 1)
      sub(/\).*/, "", bound)
      gsub(/[ \t]/, "", bound)
      match(bound, /^[<>=]+/)
      rel_op[kind, p, i] = substr(bound, 1, RLENGTH)
      rel_version[kind, p, i] = substr(bound, RLENGTH + 1)
      item = substr(item, 1, at - 1)
    }
    gsub(/[ \t]/, "", item)
    rel_name[kind, p, i] = bare(item)
  }
  rel_count[kind, p] = n
}

function satisfies(version, op, bound) {
  if (op == "") return 1
  if (version == "") return 0
  return system("dpkg --compare-versions '" version "' '" op "' '" bound "'") == 0
}

# Whether a's conflicts or breaks hit b at its planned version, or what b
# provides.
function declares_conflict(a, b,    i, j, name, op, bound) {
  for (i = 1; i <= rel_count["conflicts", a]; i++) {
    name = rel_name["conflicts", a, i]
    op = rel_op["conflicts", a, i]
    bound = rel_version["conflicts", a, i]
    if (name == b && satisfies(version[b], op, bound)) return 1
    for (j = 1; j <= rel_count["provides", b]; j++)
      if (rel_name["provides", b, j] == name && satisfies(rel_version["provides", b, j], op, bound)) return 1
  }
  return 0
}

# Whether p depends on what q is or provides.
function needs(p, q,    i, j) {
  for (i = 1; i <= rel_count["depends", p]; i++) {
    if (rel_name["depends", p, i] == q) return 1
    for (j = 1; j <= rel_count["provides", q]; j++)
      if (rel_name["provides", q, j] == rel_name["depends", p, i]) return 1
  }
  return 0
}

FNR == NR {
  if ($1 == "Inst") { inst_order[++inst_count] = bare($2); installs[bare($2)] = 1 }
  if ($1 == "Remv" || $1 == "Purg") remv_order[++remv_count] = bare($2)
  next
}
/^Package:/ { package = bare(field_value($0)) }
/^Version:/ { version[package] = field_value($0) }
/^(Depends|Pre-Depends):/ { depends[package] = depends[package] ", " field_value($0) }
/^(Conflicts|Breaks):/ { conflicts[package] = conflicts[package] ", " field_value($0) }
/^Provides:/ { provides[package] = field_value($0) }

END {
  for (p in version) {
    parse_relations("depends", p, depends[p])
    parse_relations("conflicts", p, conflicts[p])
    parse_relations("provides", p, provides[p])
  }

  # Who pulls each installed package in: a walk from the asked packages
  # along their dependencies, so that each gets the shortest path.
  for (i = 1; i <= inst_count; i++) {
    p = inst_order[i]
    providers[p] = providers[p] " " p
    for (j = 1; j <= rel_count["provides", p]; j++)
      providers[rel_name["provides", p, j]] = providers[rel_name["provides", p, j]] " " p
  }
  n = split(asked, roots, " ")
  queue_end = 0
  for (i = 1; i <= n; i++)
    if ((roots[i] in installs) && !(roots[i] in reached)) {
      reached[roots[i]] = 1
      queue[++queue_end] = roots[i]
    }
  for (head = 1; head <= queue_end; head++) {
    p = queue[head]
    for (j = 1; j <= rel_count["depends", p]; j++) {
      k = split(providers[rel_name["depends", p, j]], candidates, " ")
      for (c = 1; c <= k; c++) {
        q = candidates[c]
        if (!(q in reached)) {
          reached[q] = 1
          parent[q] = p
          queue[++queue_end] = q
        }
      }
    }
  }

  for (i = 1; i <= remv_count; i++) {
    r = remv_order[i]
    other = ""
    for (j = 1; j <= inst_count && other == ""; j++) {
      q = inst_order[j]
      if (declares_conflict(r, q) || declares_conflict(q, r)) other = q
    }
    if (other != "" && !(other in reached)) {
      print "  " r ": conflicts with " other ", which apt installs with them"
    } else if (other != "" && !(other in parent)) {
      print "  " r ": conflicts with " other ", which set-up installs"
    } else if (other != "") {
      path = other
      root = other
      for (steps = 0; (root in parent) && steps < inst_count; steps++) {
        root = parent[root]
        path = root " > " path
      }
      print "  " r ": conflicts with " other ", which set-up installs for " root " (" path ")"
    } else {
      gone = ""
      for (k = 1; k <= remv_count && gone == ""; k++)
        if (remv_order[k] != r && needs(r, remv_order[k])) gone = remv_order[k]
      if (gone != "") print "  " r ": needs " gone ", which would go too"
      else print "  " r ": apt removes it to install the rest"
    }
  }
}
